/*
 * Joins the program folder, the help folder and the page name into one path, hands it to the
 * desktop opener, and shows a message box only when the returned code reports a failure.
 */
#include "shell/showhelp.h"

#include "common/numbertext.h"
#include "widgets/clscommon.h"
#include "widgets/platform.h"

namespace {

const QString kHelpFailed = QStringLiteral("ヘルプを表示できません。");

} // namespace

void ShowHelp(Platform &platform, QWidget *owner, const QString &documentName)
{
    clsCommon common(platform);
    const QString path = common.GetPath() + kHelpFolder + documentName;
    const int ret = common.ShellExe(owner, path, 0);
    if (ret > clsCommon::kShellErrorMax)
        return;
    platform.message(owner, kHelpFailed + QStringLiteral("\r\nRet=") + signedNumberText(ret), Platform::Icon::Stop);
}
