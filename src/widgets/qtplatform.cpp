/*
 * Shows the program's dialogs through Qt and hands documents to the desktop's opener. The file
 * dialogs for opening and saving share runFileDialog(), which turns a "label|pattern" list into Qt
 * filters, runs the dialog and maps the selected filter back to its place in the list. For the
 * save dialog that place becomes the SaveType, so the order of the list carries meaning. Cancelled
 * dialogs come back as an empty optional. The calls that show a dialog or menu block until it
 * closes, and openDocument() waits for the opener only up to a limit.
 */
#include "widgets/qtplatform.h"

#include "common/messages.h"
#include "common/programfolder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

const QString kFileTypeList = QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|全てのﾌｧｲﾙ|*.*");
// The entries have indexes 0, 1 and 2, which getSaveFileName() casts to SaveType, so a change of
// order here needs the same change in that enum. kFileTypeList has to be defined above this line,
// since these strings are initialized in order of definition.
const QString kSaveFileTypeList = kFileTypeList + QStringLiteral("|UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)|*.txt");
const QString kModelFileTypeList = QStringLiteral("Tobelu 学習データ (*.tbm)|*.tbm");
const QString kFolderDialogTitle = QStringLiteral("フォルダの参照");

namespace {

// How often the wait for the opener looks at the windows.
constexpr int kOpenerPollMs = 20;

QMessageBox::Icon boxIcon(Platform::Icon icon)
{
    switch (icon) {
    case Platform::Icon::Stop:
        return QMessageBox::Critical;
    case Platform::Icon::Exclamation:
        return QMessageBox::Warning;
    case Platform::Icon::Question:
        return QMessageBox::Question;
    case Platform::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton boxButton(Platform::Answer answer)
{
    switch (answer) {
    case Platform::Answer::Ok:
        return QMessageBox::Ok;
    case Platform::Answer::Cancel:
        return QMessageBox::Cancel;
    case Platform::Answer::Yes:
        return QMessageBox::Yes;
    case Platform::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// The chosen path and the index of the chosen entry of `fileTypeList`.
// `defaultSuffix` is added to a name given without one.
std::optional<std::pair<QString, int>> runFileDialog(QWidget *parent, const QString &fileName,
                                                     QFileDialog::AcceptMode mode, const QString &fileTypeList,
                                                     const QString &defaultSuffix = QString())
{
    QFileDialog dialog(parent);
    setUpFileDialog(dialog, mode, fileTypeList, fileName);
    dialog.setDefaultSuffix(defaultSuffix);
    // An accepted dialog without a file is treated like a cancelled one, which also keeps
    // constFirst() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::pair(dialog.selectedFiles().constFirst(), qtNameFilterIndex(fileTypeList, dialog.selectedNameFilter()));
}

} // namespace

void setUpFileDialog(QFileDialog &dialog, QFileDialog::AcceptMode mode, const QString &fileTypeList,
                     const QString &fileName)
{
    dialog.setAcceptMode(mode);
    // Any name is taken, also for opening: a file that does not exist is
    // reported by the reading, with its path.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The labels already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtNameFilters(fileTypeList);
    dialog.setNameFilters(filters);
    // value(0) gives an empty string when the list produced no filters, where at(0) would be out
    // of range.
    dialog.selectNameFilter(filters.value(0));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
}

QStringList qtNameFilters(const QString &fileTypeList)
{
    const QStringList parts = fileTypeList.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over label and pattern together; a last label without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // Qt reads the patterns from the parentheses at the end, so a label that shows its own
        // pattern still gets a second pair: "全てのﾌｧｲﾙ|*.*" becomes "全てのﾌｧｲﾙ (*)".
        filters.append(parts.at(i) + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters;
}

int qtNameFilterIndex(const QString &fileTypeList, const QString &selected)
{
    const QStringList filters = qtNameFilters(fileTypeList);
    const QStringList parts = fileTypeList.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // Filter i was built from parts 2i and 2i + 1, so its label is at 2i. The comparison of
        // labels ignores differences in white space. Two entries of the save list share the
        // pattern *.txt and are told apart by their labels: the UTF-8 one matches at i = 2,
        // against part 4.
        if (selected == filters.at(i) || selected.simplified() == parts.at(2 * i).simplified())
            return int(i);
    }
    return 0;
}

Platform::Answer QtPlatform::message(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
                                     Answer defaultAnswer)
{
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == Buttons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;

    QMessageBox box(boxIcon(icon), Messages::kAppTitle, Messages::withLineFeeds(text), standard, parent);
    // Without this Qt guesses the format, and a text that looks like markup would be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    // Qt ignores a default button that the box does not have, so a Yes/No box called with the
    // default argument Ok keeps Qt's own choice.
    box.setDefaultButton(boxButton(defaultAnswer));
    // Escape and closing the window then count as pressing No.
    if (buttons == Buttons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        break;
    }
    // Reached for Cancel and for any result that is not Ok, Yes or No. The answer is always one
    // that fits the buttons shown; a box with Ok alone can only answer Ok.
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    return Answer::Cancel;
}

std::optional<QString> QtPlatform::getOpenFileName(QWidget *parent, const QString &fileName)
{
    const auto chosen = runFileDialog(parent, fileName, QFileDialog::AcceptOpen, kFileTypeList);
    if (!chosen)
        return std::nullopt;
    return chosen->first;
}

std::optional<Platform::SaveTarget> QtPlatform::getSaveFileName(QWidget *parent, const QString &fileName)
{
    // QFileDialog asks before an existing file is replaced.
    const auto chosen = runFileDialog(parent, fileName, QFileDialog::AcceptSave, kSaveFileTypeList);
    if (!chosen)
        return std::nullopt;
    // The cast relies on qtNameFilterIndex() returning 0 to 2 for this list; an unrecognized
    // filter gives 0, plain text.
    return SaveTarget{chosen->first, SaveType(chosen->second)};
}

std::optional<QString> QtPlatform::getOpenModelName(QWidget *parent, const QString &fileName)
{
    const auto chosen = runFileDialog(parent, fileName, QFileDialog::AcceptOpen, kModelFileTypeList);
    if (!chosen)
        return std::nullopt;
    return chosen->first;
}

std::optional<QString> QtPlatform::getSaveModelName(QWidget *parent, const QString &fileName)
{
    // The suffix is given without a dot: "sample" is returned as "sample.tbm".
    const auto chosen =
        runFileDialog(parent, fileName, QFileDialog::AcceptSave, kModelFileTypeList, QStringLiteral("tbm"));
    if (!chosen)
        return std::nullopt;
    return chosen->first;
}

std::optional<QString> QtPlatform::getExistingFolder(QWidget *parent, const QString &folder)
{
    // Qt reports a cancelled folder dialog as an empty string.
    const QString chosen = QFileDialog::getExistingDirectory(parent, kFolderDialogTitle, folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

int QtPlatform::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

QAction *QtPlatform::execMenu(QMenu &menu, const QPoint &globalPosition)
{
    return menu.exec(globalPosition);
}

QString QtPlatform::clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool QtPlatform::openDocument(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));

    // Owned here so that each early return destroys the process object; only an opener that
    // outlasts the wait is released from it.
    auto process = std::make_unique<QProcess>();
    process->setProgram(opener);
    // The path is passed as one argument without a shell, so blanks and quotes in it need no
    // escaping.
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // An opener that tries to read input gets end of file at once instead of waiting on the
    // program's terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted())
        return false;
    // The windows are repainted meanwhile; what the user does waits until
    // the opener has answered.
    QElapsedTimer waited;
    waited.start();
    // Each round blocks for at most 20 ms, so the windows keep being repainted; with the default
    // limit of 3000 ms that is about 150 rounds. An opener that ends sooner ends the loop early.
    while (process->state() != QProcess::NotRunning && waited.elapsed() < openerWaitMs_) {
        process->waitForFinished(kOpenerPollMs);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Both checks are needed, because the exit code means nothing after a crash.
    if (process->state() == QProcess::NotRunning)
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // Destroying the process would end the viewer: it goes when it ends.
    QProcess *running = process.release();
    // From here the process has no owner but this connection. No events are handled between the
    // state check above and this line, so the finished signal cannot be missed.
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    return true;
}

QString QtPlatform::programFolder()
{
    return programFolderOf(QCoreApplication::applicationFilePath());
}
