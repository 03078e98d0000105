// tobelu-cli: learns text files into the model and writes generated text,
// the statistics or a state's successors, without a window.

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/version.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"
#include "model/statelookup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSourceFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kDefaultOrder = 2;
constexpr int kMaxOrder = 8;

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

void printMessage(const QString &text)
{
    err() << Messages::withLineFeeds(text) << Qt::endl;
}

int usageError(const QString &text)
{
    printMessage(text);
    return kExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobelu-cli"));
    QCoreApplication::setApplicationVersion(Version::kNumber);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "テキストファイルを学習し、擬似文章を標準出力に書き出します (UTF-8)。"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption order({QStringLiteral("n"), QStringLiteral("order")},
                                   QStringLiteral("次数 (1～8、既定 2)"), QStringLiteral("N"));
    const QCommandLineOption kinds(QStringLiteral("kinds-limit"),
                                   QStringLiteral("文字種類数上限 (10～32767、既定 1200)"), QStringLiteral("K"));
    const QCommandLineOption states(QStringLiteral("states-limit"),
                                    QStringLiteral("状態数上限 (10～32767、既定 10000)"), QStringLiteral("S"));
    const QCommandLineOption length({QStringLiteral("l"), QStringLiteral("length")},
                                    QStringLiteral("作成する文字数 (1～32000、既定 1000)"), QStringLiteral("L"));
    const QCommandLineOption noBreaks(QStringLiteral("no-line-breaks"), QStringLiteral("改行しない"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("乱数の種 (同じ種と元文章なら同じ文章)"),
                                  QStringLiteral("X"));
    const QCommandLineOption stats(QStringLiteral("stats"),
                                   QStringLiteral("読み込まれた元文章と統計を表示 (--length がなければ作成しない)"));
    const QCommandLineOption view(QStringLiteral("view"),
                                  QStringLiteral("状態の登場回数と次に来る文字を表示 (表示記号で指定)"),
                                  QStringLiteral("STATE"));
    const QCommandLineOption encoding(QStringLiteral("encoding"),
                                      QStringLiteral("元文章の文字コード: auto, cp932, utf-8 (既定 auto)"),
                                      QStringLiteral("ENC"), QStringLiteral("auto"));
    parser.addOptions({order, kinds, states, length, noBreaks, seed, stats, view, encoding});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("学習するテキストファイル"),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return kExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QStringLiteral("tobelu-cli ") << Version::kText << Qt::endl;
        return kExitOk;
    }

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usageError(QStringLiteral("元文章のファイルを指定して下さい。\n") + parser.helpText());

    int dim = kDefaultOrder;
    if (parser.isSet(order)) {
        bool ok = false;
        dim = parser.value(order).toInt(&ok);
        if (!ok || dim < 1 || dim > kMaxOrder)
            return usageError(QStringLiteral("次数は 1 から 8 の範囲で指定して下さい。"));
    }

    SourceEncoding sourceEncoding = SourceEncoding::Auto;
    const QString enc = parser.value(encoding).toLower();
    if (enc == QStringLiteral("cp932") || enc == QStringLiteral("windows-31j") || enc == QStringLiteral("shift_jis"))
        sourceEncoding = SourceEncoding::Cp932;
    else if (enc == QStringLiteral("utf-8") || enc == QStringLiteral("utf8"))
        sourceEncoding = SourceEncoding::Utf8;
    else if (enc != QStringLiteral("auto"))
        return usageError(QStringLiteral("文字コードは auto, cp932, utf-8 のいずれかで指定して下さい。"));

    const bool showStats = parser.isSet(stats);
    const bool showView = parser.isSet(view);
    const bool generate = parser.isSet(length) || (!showStats && !showView);
    const int makeLen = parser.isSet(length) ? makeLenFromText(parser.value(length)) : 1000;
    if (generate && !isValidMakeLen(makeLen))
        return usageError(Messages::kLengthRange);

    std::unique_ptr<RandomSource> random;
    if (parser.isSet(seed)) {
        bool ok = false;
        const qulonglong value = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return usageError(QStringLiteral("乱数の種は 0 以上の整数で指定して下さい。"));
        random = std::make_unique<SeededRandom>(value);
    } else {
        random = std::make_unique<SeededRandom>();
    }

    ModelStore model;
    model.gDim = std::int16_t(dim);
    if (parser.isSet(kinds)) {
        const LimitReading r = readLimit(parser.value(kinds));
        if (r.clamp != LimitReading::Clamp::None)
            printMessage(Messages::limitClamped(Messages::Limit::Kinds, r.clamp));
        model.gStringMax = std::int16_t(r.value);
    }
    if (parser.isSet(states)) {
        const LimitReading r = readLimit(parser.value(states));
        if (r.clamp != LimitReading::Clamp::None)
            printMessage(Messages::limitClamped(Messages::Limit::States, r.clamp));
        model.gStatueMax = std::int16_t(r.value);
    }
    if (model.InitTable() == ModelStore::TableResult::OutOfMemory)
        printMessage(Messages::kOutOfMemory);
    model.InitSource();

    int status = kExitOk;
    QStringList entries;
    for (const QString &path : files) {
        const LearnResult r = LearnSource(model, path, nullptr, sourceEncoding);
        switch (r.outcome) {
        case LearnResult::Outcome::OpenFailed:
            printMessage(Messages::kOpenFailed + QStringLiteral("\r\n") + path);
            status = kExitSourceFailed;
            break;
        case LearnResult::Outcome::LimitOverrun:
            printMessage(path + QStringLiteral(": ") + Messages::kLimitOverrun);
            break;
        case LearnResult::Outcome::CountLimit:
            printMessage(path + QStringLiteral(": ") + Messages::kCountLimit);
            break;
        case LearnResult::Outcome::Failed:
            printMessage(Messages::kLearnFailed + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + r.failure);
            status = kExitSourceFailed;
            break;
        default:
            break;
        }
        if (r.recorded())
            entries << r.firstEntry << r.secondEntry;
    }

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    if (showStats) {
        for (const QString &entry : std::as_const(entries))
            out << entry << '\n';
        out << model.infoText() << '\n';
    }
    if (showView) {
        const StateLookup lookup = LookupState(model, parser.value(view));
        if (!lookup.matched) {
            out.flush();
            return usageError(QStringLiteral("状態は %1 文字で指定して下さい。").arg(model.gDim));
        }
        out << lookup.countLine << '\n';
        for (const StateRow &row : lookup.rows)
            out << row.mark << '\t' << row.countText << '\t' << row.percentText << '\n';
    }
    if (generate) {
        const GenerateResult result = Generate(model, makeLen, !parser.isSet(noBreaks), *random);
        out << result.output;
        out.flush();
        if (result.failed) {
            printMessage(generateFailureReport(result));
            status = kExitSourceFailed;
        }
    }
    out.flush();
    return status;
}
