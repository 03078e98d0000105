/*
 * Walks the model at random and gives the text drawn, or the lines that tell why a walk broke off.
 * Both forms of Generate() only choose where the walk starts; one loop then counts steps, builds
 * the output and fills a GenerateResult. A cancel passes from the progress reporter through the
 * model's gCancel, which the loop looks at once a block. The result of a failed run feeds the
 * report functions.
 */
#include "generate/generator.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "generate/randomsource.h"
#include "generate/walk.h"
#include "model/modelstore.h"

#include <QStringList>


namespace {
constexpr int kStepsPerBlock = 40;
} // namespace

int makeLenFromText(const QString &text)
{
    return roundHalfEven(readNumber(text));
}

int generatePercent(int step, int length)
{
    // The product is taken in 64 bits so that it cannot overflow. Step 41 of 300 gives 13, shown
    // as 14; an odd 99 becomes 100, so a step within the length never shows more than 100.
    const int p = int(qint64(100) * step / length);
    return (p % 2 == 0) ? p : p + 1;
}

namespace {

GenerateResult walkFor(ModelStore &model, Walk &walk, int length, bool lineBreaks, RandomSource &random,
                       ProgressReporter *progress)
{
    GenerateResult result;
    QChar lastChar;       // drawn by the last completed step
    // Cleared before the first serveEvents(), so that an old cancel is forgotten but one brought
    // by that call still counts.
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

    // Room for the worst case, in which each step draws a line feed written as two characters.
    result.output.reserve(length * 2);
    for (int step = 1; step <= length; ++step) {
        QChar ch;
        if (!walk.step(random, &ch)) {
            result.failed = true;
            break;
        }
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
            // Checked before serveEvents() runs again: a cancel brought in after step 41 ends the
            // run at step 81.
            if (model.gCancel) {
                result.cancelled = true;
                break;
            }
            serveEvents();
        }
    }
    // A failing step leaves the walk where it was, so the key still belongs to lastChar.
    if (result.steps > 0) {
        result.lastChar = QString(lastChar);
        result.lastKey = walk.key();
    }
    return result;
}

} // namespace

GenerateResult Generate(ModelStore &model, int length, bool lineBreaks, RandomSource &random,
                        ProgressReporter *progress)
{
    Walk walk(model);
    return walkFor(model, walk, length, lineBreaks, random, progress);
}

GenerateResult Generate(ModelStore &model, const QString &startKey, int length, bool lineBreaks, RandomSource &random,
                        ProgressReporter *progress)
{
    Walk walk(model, startKey);
    // Leaving before walkFor() keeps gCancel and the progress display untouched.
    if (walk.state() == 0) {
        GenerateResult result;
        result.unknownStart = true;
        return result;
    }
    return walkFor(model, walk, length, lineBreaks, random, progress);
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
