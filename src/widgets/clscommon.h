#pragma once

#include <QChar>
#include <QString>

class Platform;
class QWidget;

// The program's general utilities: the program folder, path separators,
// trimming texts that come from the system, and opening a document through
// the desktop. The class holds nothing of its own but the platform it asks.
//
// Paths use this system's separator, "/". A backslash is an ordinary
// character of a file name here and is never taken for a separator.
class clsCommon {
public:
    static constexpr QChar kSeparator = QChar(u'/');

    // Codes of ShellExe. A code above kShellErrorMax means the document
    // has been opened; kShellErrorMax or less tells why not.
    static constexpr int kShellErrorMax = 32;
    static constexpr int kShellFileNotFound = 2;   // the document does not exist
    static constexpr int kShellPathNotFound = 3;   // its folder does not exist
    static constexpr int kShellNoAssociation = 31; // the desktop refused to open it
    static constexpr int kShellOpened = 33;

    explicit clsCommon(Platform &platform);

    // The folder that holds the program file, ending in exactly one "/"
    // ("/" itself for the root folder).
    QString GetPath() const;

    // `vPath` with a "/" appended when its last character is not one; an
    // empty text gives "/".
    static QString ChkPathBS(const QString &vPath);

    // The Windows directory has no counterpart on this system (the system's
    // own files are spread over /usr, /etc and others), so this is always
    // empty, the answer the Windows call gives when it fails.
    static QString GetWindowsDir();

    // `Incoming` cut before its first NUL character, then without the
    // blanks (code 32) at both ends. Other white space is kept.
    static QString VBHTTrim(const QString &Incoming);

    // Asks the desktop to open the document `vPath` with the program it
    // associates with it, and returns a code in the manner of the Windows
    // shell: kShellPathNotFound when the document's folder does not exist,
    // kShellFileNotFound when the document does not, kShellNoAssociation
    // when the desktop refused it, kShellOpened when it was opened. The
    // desktop chooses the working directory and how the document is shown,
    // so `vActiveFormHwnd` and `vCmd` only keep the shape of the call.
    int ShellExe(QWidget *vActiveFormHwnd, const QString &vPath, int vCmd = 0);

private:
    Platform &platform_;
};
