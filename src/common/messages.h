#pragma once

#include "common/numbertext.h"

#include <QString>

// The program's messages to the user, each in one place. The window shows
// them in message boxes captioned kAppTitle, always in Japanese; tobelu-cli
// prints them in the user's language: a message that it prints is marked
// QT_TRANSLATE_NOOP("Messages", ...) for its translation.
namespace Messages {

inline const QString kAppTitle = QStringLiteral("Tobelu");

// Both programs' --version, after its first line "<program> (Tobelu) <version>".
inline const QString kVersionTail = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "Copyright (C) 2026 Tobelu developers\n"
    "ライセンス MIT <https://opensource.org/licenses/MIT>\n"
    "これはフリーソフトウェアです。自由に変更、再配布できます。\n"
    "法律で許される限り、無保証です。\n"));

// Learning a source.
// Both programs: writing --help or --version, or the text, failed.
inline const QString kStdoutWriteFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "標準出力に書き出せません。"));
inline const QString kOpenFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "このファイルは開けません。")); // + CR LF + path
inline const QString kLimitOverrun = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "設定の上限をオーバーしました。\r読み込みを中止します。"));
// %1 is the store's largest count (ModelStore::kCountMax).
inline const QString kCountLimit = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "出現回数が上限の %1 に達しました。\r読み込みを中止します。"));
// The memory bound of the model without the limits reached, after which
// what was learned stays; %1 is the bound (memorySizeText).
inline const QString kMemoryBoundReached = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "メモリの上限 %1 に達したため、ここで学習を止めました。"));
inline const QString kLearnFailed = QStringLiteral("読み込み中にエラーが発生しました。"); // + CR LF + path + CR LF + cause
inline const QString kOutOfMemory = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "メモリ不足です。"));
inline const QString kReadError = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ファイルの読み込みに失敗しました。"));

inline const QString kReadingSource = QStringLiteral("文章を読み込み中です...");
inline const QString kGenerating = QStringLiteral("文章を作成中です...");

// Folders and archives: why a source of one was skipped (sourcefault.h);
// each + CR LF + the entry.
inline const QString kFolderOpenFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "このフォルダは開けません。"));
inline const QString kArchiveDamaged = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "書庫が壊れているため、読めません。"));
inline const QString kMemberEncrypted = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "暗号化されているため、読めません。"));
inline const QString kMemberSizeMismatch = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "書庫に記された大きさと中身の大きさが違うため、読めません。"));
inline const QString kMemberTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "展開するとメモリの上限を超えるため、読めません。"));
inline const QString kMemberBadName = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "名前に制御文字か \"../\" があるため、読めません。"));
inline const QString kArchiveTooDeep = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "書庫の中の書庫の中にある書庫は開きません。"));
inline const QString kCompressedNotArchive = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "圧縮されたファイルですが、中身が書庫ではないため、読めません。"));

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

// The copies of the generated text in the sources: the window's progress
// dialog, and (both programs) a check that cannot be made, as memory ran
// out for it, or as the model keeps no characters learned (a model file of
// an earlier version keeps none).
inline const QString kCheckingCopies = QStringLiteral("元文章と同じ部分を調べています...");
inline const QString kCopiesOutOfMemory = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "メモリが足りないため、元文章と同じ部分を調べられません。"));
inline const QString kCopiesNotKept = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "学習した文字が学習データに残っていないため、元文章と同じ部分を調べられません。"));

// Model files.
inline const QString kOpeningModel = QStringLiteral("学習データを開いています...");
inline const QString kSavingModel = QStringLiteral("学習データを保存しています...");
inline const QString kModelOpenFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "学習データを開けません。")); // + CR LF + path + CR LF + fault
inline const QString kModelSaveFailed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "学習データを保存できませんでした。")); // + CR LF + path + CR LF + cause
inline const QString kModelNotOurs = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Tobelu の学習データではありません。"));
inline const QString kModelNewer = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "新しい形式 (版 %1) の学習データです。この版の Tobelu では開けません。"));
inline const QString kModelCutShort = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ファイルが途中で切れています。"));
inline const QString kModelBadCrc = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "ファイルが壊れています (CRC-32 が一致しません)。"));
inline const QString kModelBadOrder = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "次数 %1 は 1 から 8 の範囲にありません。"));
// %2 to %3 is the range of the store's limits.
inline const QString kModelBadKindsLimit = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類数上限 %1 は %2 から %3 の範囲にありません。"));
inline const QString kModelBadStatesLimit = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態数上限 %1 は %2 から %3 の範囲にありません。"));
inline const QString kModelStateTwice = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態の一覧に同じ状態が二度あります (%1 番目)。"));
inline const QString kModelKindTwice = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類の一覧に同じ文字が二度あります (%1 番目)。"));
inline const QString kModelRowSum = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態 %1 の出現回数が、次に来る文字の回数の合計と一致しません。"));
// %2 is the store's largest count.
inline const QString kModelCountTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "回数 %1 が上限の %2 を超えています。"));
inline const QString kModelIndexOutside = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "番号 %1 が一覧または上限の範囲の外にあります。"));
inline const QString kModelLengthPastEnd = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "長さ %1 がファイルの終わりを越えています。"));
inline const QString kModelMalformed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "内容が正しくありません (%1)。"));
inline const QString kModelNoSource = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "元文章を一つも読み込んでいない学習データです。"));
// A model file of the other kind of model (%1: the kind's name below), or of a kind this program does not know.
inline const QString kModelOtherKind = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "「%1」の学習データです。"));
inline const QString kModelUnknownKind = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "種類 %1 の学習データです。この版の Tobelu では開けません。"));
inline const QString kModelKindLimited = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字単位・上限あり"));
inline const QString kModelKindWide = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字単位・上限なし"));
inline const QString kModelCancelled = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "中止しました。"));
// What kModelMalformed names.
inline const QString kModelNoVersion = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "形式の版が 0"));
inline const QString kModelUnknownUnit = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字の単位が不明"));
inline const QString kModelBadCounter = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "延べ文字数か元文章の数が大きすぎる"));
inline const QString kModelUnknownFlags = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "不明なフラグ"));
inline const QString kModelNoLineFeed = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類の一覧が改行で始まらない"));
inline const QString kModelRowsOutOfOrder = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態が番号の順に並んでいない"));
inline const QString kModelColumnsOutOfOrder = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "次に来る文字が番号の順に並んでいない"));
inline const QString kModelZeroCount = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "回数が 0 の遷移がある"));
inline const QString kModelTooManyKinds = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類の一覧が 65536 文字より長い"));
inline const QString kModelListsDisagree = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "元文章の数と、元文章の一覧か学習した文字の数が合わない"));
inline const QString kModelBadNumber = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "数の書き方が正しくない"));
inline const QString kModelPartsDisagree = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "各部の長さと数が内容と合わない"));
inline const QString kModelNotWhole = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態と回数の一覧が整っていない"));
inline const QString kModelTrailingBytes = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "内容の後に余分なデータがある"));

// Saving a file: causes of a failure.
// The folder takes no new file, and the file is not written in place.
inline const QString kNoNewFileInFolder = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "フォルダに新しいファイルを作れないため、元のファイルはそのまま残しました"));
// After the cause of a failed write in place: the old content could not be
// put back either; + "(" + its cause + ")".
inline const QString kOldContentNotPutBack = QStringLiteral("元の内容も戻せませんでした");

// Settings: the limit rule; %1 is the end of the store's range that the
// limit was clamped to.
inline const QString kKindsTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類数上限は最大で %1 までです。"));
inline const QString kKindsTooSmall = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "文字種類数上限は最小で %1 までです。"));
inline const QString kStatesTooLarge = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態数上限は最大で %1 までです。"));
inline const QString kStatesTooSmall = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "状態数上限は最小で %1 までです。"));

// The two limits of the settings.
enum class Limit { Kinds, States };

// The message that tells the user that the limit rule clamped the text
// given for `limit` to `reading.value`: one of the four above with the
// value filled in; empty for Clamp::None. `translate`, when given, gives
// the message in the user's language before the value goes in.
QString limitClamped(Limit limit, const LimitReading &reading, QString (*translate)(const QString &) = nullptr);

// `text` with every CR LF and every bare CR as one line feed. The messages
// end their lines with CR LF or a bare CR; message boxes and terminals
// here break lines at line feeds.
QString withLineFeeds(const QString &text);

} // namespace Messages
