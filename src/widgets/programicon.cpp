#include "widgets/programicon.h"

#include <QString>

// The window layer is a static library, so its resources have to be
// registered by hand; outside any namespace, as Q_INIT_RESOURCE requires.
static void registerProgramIconResources()
{
    Q_INIT_RESOURCE(programicon);
}

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kPictureSize = 32;

void initProgramIconResources()
{
    static const bool registered = (registerProgramIconResources(), true);
    Q_UNUSED(registered);
}

QString iconFile(int size)
{
    return QStringLiteral(":/programicon/tobelu-%1.png").arg(size);
}

} // namespace

QIcon ProgramIcon::icon()
{
    initProgramIconResources();
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addFile(iconFile(size), QSize(size, size));
    return icon;
}

QPixmap ProgramIcon::picture()
{
    initProgramIconResources();
    return QPixmap(iconFile(kPictureSize));
}
