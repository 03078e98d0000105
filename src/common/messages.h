#pragma once

#include "common/numbertext.h"

#include <QString>

// The program's messages to the user, each in one place. The window shows
// them in message boxes captioned kAppTitle, always in Japanese; tobelu-cli
// prints them in the user's language: a message that it prints is marked
// QT_TRANSLATE_NOOP("Messages", ...) for its translation.
namespace Messages {

inline const QString kAppTitle = QStringLiteral("Tobelu");

// Learning a source.
// Both programs: writing --help or --version, or the text, failed.
inline const QString kStdoutWriteFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "標準出力に書き出せません。"));
inline const QString kOpenFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "このファイルは開けません。")); // + CR LF + path
inline const QString kLimitOverrun = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "設定の上限をオーバーしました。\r読み込みを中止します。"));
inline const QString kCountLimit = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "出現回数が上限の 32767 に達しました。\r読み込みを中止します。"));
inline const QString kLearnFailed = QStringLiteral("読み込み中にエラーが発生しました。"); // + CR LF + path + CR LF + cause
inline const QString kOutOfMemory = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "メモリ不足です。"));
inline const QString kReadError = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ファイルの読み込みに失敗しました。"));

inline const QString kReadingSource = QStringLiteral("文章を読み込み中です...");
inline const QString kGenerating = QStringLiteral("文章を作成中です...");

// Generating.
inline const QString kLengthRange = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "作成する文字数は　1~32000　の範囲で指定して下さい。"));
inline const QString kGenerateFailed1 = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "申し訳ありません。文章作成時にエラーが発生してしまいました。"));
inline const QString kGenerateFailed2 = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文章作成を中止します。"));
inline const QString kErrorMessageLabel = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ｴﾗｰﾒｯｾｰｼﾞ : "));
inline const QString kErrorCharLabel = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ｴﾗｰ発生時文字 : "));
inline const QString kErrorStateLabel = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ｴﾗｰ発生時状態 : "));
inline const QString kSubscriptOutOfRange = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "インデックスが有効範囲にありません。"));
// Continuing from a point whose state was never learned; %1 is the key as
// the viewer shows keys.
inline const QString kUnknownStartState = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "状態 \"%1\" は読み込まれた元文章にないため、続けて作成できません。"));

// Settings: the limit rule.
inline const QString kKindsTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類数上限は最大で 32767 までです。"));
inline const QString kKindsTooSmall = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類数上限は最小で 10 までです。"));
inline const QString kStatesTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態数上限は最大で 32767 までです。"));
inline const QString kStatesTooSmall = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態数上限は最小で 10 までです。"));

// The two limits of the settings.
enum class Limit { Kinds, States };

// The message that tells the user that the limit rule clamped the text
// given for `limit`: one of the four above; empty for Clamp::None.
QString limitClamped(Limit limit, LimitReading::Clamp clamp);

// `text` with every CR LF and every bare CR as one line feed. The messages
// end their lines with CR LF or a bare CR; message boxes and terminals
// here break lines at line feeds.
QString withLineFeeds(const QString &text);

} // namespace Messages
