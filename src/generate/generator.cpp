#include "generate/generator.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"

#include <QStringList>

#include <cmath>

namespace {
constexpr int kStepsPerBlock = 40;
} // namespace

int makeLenFromText(const QString &text)
{
    return roundHalfEven(readNumber(text));
}

int generatePercent(int step, int length)
{
    const int p = int(qint64(100) * step / length);
    return (p % 2 == 0) ? p : p + 1;
}

GenerateResult Generate(ModelStore &model, int length, bool lineBreaks, RandomSource &random,
                        ProgressReporter *progress)
{
    GenerateResult result;
    int state = 1;
    PackedKey key = model.startPackedKey();
    PlainKeyTracker plainKey;
    QChar lastChar;       // drawn by the last completed step
    model.gCancel = false;
    // Lets the user interface run, then takes a cancel that it brought.
    const auto serveEvents = [&] {
        if (!progress)
            return;
        progress->processEvents();
        if (progress->cancelRequested())
            model.gCancel = true;
    };
    if (progress)
        progress->started();
    serveEvents();

    const QString &kinds = model.gStringList();
    result.output.reserve(length * 2);
    for (int step = 1; step <= length; ++step) {
        // The draw, with the product in single precision.
        const float r = random.next();
        const int count = model.gStaCount(state);
        const int drawn = int(std::floor(r * float(count))) + 1;
        int remembered = 0; // the state that the picked transition leads to, when learning remembered it
        const int column = model.tablesMade() && state >= 1 && state <= model.gStatueMax
                               ? model.pickColumn(state, drawn, &remembered)
                               : 0;
        if (column == 0 || column > kinds.size()) {
            result.failed = true;
            break;
        }
        const QChar ch = kinds.at(column - 1);
        key = model.nextPackedKey(key, ch);
        // Between keys without Chr(1) the state that learning remembered for
        // the transition is the one a lookup of the new key gives.
        const int known = plainKey.step(ch, model.gDim) ? remembered : 0;
        state = known != 0 ? known : model.findPackedKey(key);
        lastChar = ch;
        ++result.steps;

        if (ch == ModelStore::kLineFeed) {
            if (lineBreaks)
                result.output += QStringLiteral("\r\n");
        } else {
            result.output += ch;
        }

        if (step % kStepsPerBlock == 1) {
            if (progress)
                progress->setPercent(generatePercent(step, length));
            if (model.gCancel) {
                result.cancelled = true;
                break;
            }
            serveEvents();
        }
    }
    if (result.steps > 0) {
        result.lastChar = QString(lastChar);
        result.lastKey = model.unpackKey(key);
    }
    return result;
}

QStringList generateFailureLines(const GenerateResult &result, QString (*show)(const QString &))
{
    const int code = result.lastChar.isEmpty() ? 0 : Cp932::code(result.lastChar.at(0));
    return {
        Messages::kGenerateFailed1,
        Messages::kGenerateFailed2,
        QString(),
        Messages::kErrorMessageLabel + Messages::kSubscriptOutOfRange,
        Messages::kErrorCharLabel + (show ? show(result.lastChar) : result.lastChar) + QStringLiteral(" [AsciiCode")
            + signedNumberText(code) + QStringLiteral("]"),
        Messages::kErrorStateLabel + (show ? show(result.lastKey) : result.lastKey),
    };
}

QString generateFailureReport(const GenerateResult &result)
{
    return generateFailureLines(result).join(QLatin1Char('\n'));
}
