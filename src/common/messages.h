#pragma once

#include "common/numbertext.h"

#include <QString>

// The program's messages to the user, each in one place. The window shows
// them in message boxes captioned kAppTitle; tobelu-cli prints them.
namespace Messages {

inline const QString kAppTitle = QStringLiteral("Tobelu");

// Learning a source.
// Both programs: writing --help or --version, or the text, failed.
inline const QString kStdoutWriteFailed = QStringLiteral("標準出力に書き出せません。");
inline const QString kOpenFailed = QStringLiteral("このファイルは開けません。"); // + CR LF + path
inline const QString kLimitOverrun = QStringLiteral("設定の上限をオーバーしました。\r読み込みを中止します。");
inline const QString kCountLimit = QStringLiteral("出現回数が上限の 32767 に達しました。\r読み込みを中止します。");
inline const QString kLearnFailed = QStringLiteral("読み込み中にエラーが発生しました。"); // + CR LF + path + CR LF + cause
inline const QString kOutOfMemory = QStringLiteral("メモリ不足です。");
inline const QString kReadError = QStringLiteral("ファイルの読み込みに失敗しました。");

inline const QString kReadingSource = QStringLiteral("文章を読み込み中です...");
inline const QString kGenerating = QStringLiteral("文章を作成中です...");

// Generating.
inline const QString kLengthRange = QStringLiteral("作成する文字数は　1~32000　の範囲で指定して下さい。");
inline const QString kGenerateFailed1 = QStringLiteral("申し訳ありません。文章作成時にエラーが発生してしまいました。");
inline const QString kGenerateFailed2 = QStringLiteral("文章作成を中止します。");
inline const QString kErrorMessageLabel = QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ : ");
inline const QString kErrorCharLabel = QStringLiteral("ｴﾗｰ発生時文字 : ");
inline const QString kErrorStateLabel = QStringLiteral("ｴﾗｰ発生時状態 : ");
inline const QString kSubscriptOutOfRange = QStringLiteral("インデックスが有効範囲にありません。");

// Settings: the limit rule.
inline const QString kKindsTooLarge = QStringLiteral("文字種類数上限は最大で 32767 までです。");
inline const QString kKindsTooSmall = QStringLiteral("文字種類数上限は最小で 10 までです。");
inline const QString kStatesTooLarge = QStringLiteral("状態数上限は最大で 32767 までです。");
inline const QString kStatesTooSmall = QStringLiteral("状態数上限は最小で 10 までです。");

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
