/*
 * Turns the raw arguments into options, a request for help or version, or one error line. A Parser
 * decodes each argument for matching, walks them once and hands each option found in the option
 * table to apply(), which checks the value and stores it. Rules that span several options wait
 * until the walk is over, so options may come in either order. The result's action doubles as the
 * stop signal: once it is no longer Run, the walk ends and the later checks are skipped. The
 * number readers at the top return no value for text that does not fit their form, and apply()
 * turns that into a message.
 */
#include "cli/arguments.h"

#include "cli/clitexts.h"
#include "cli/optiontable.h"
#include "common/messages.h"
#include "common/terminaltext.h"
#include "generate/generator.h"
#include "model/statelookup.h"

#include <QStringList>

#include <array>
#include <limits>
#include <utility>

namespace {

constexpr int kMaxOrder = 8;
constexpr qint64 kMaxSentences = 32000;
// Below 2^31 - 1, so apply() can narrow a count that passed the range check to int.
constexpr qint64 kMaxCount = 1000000000; // --max-copy, --tries, --copy-min
// Whole numbers beyond this are all alike "too large" to every option.
constexpr qint64 kSaturated = qint64(1) << 53;

using CliOptionTable::Id;
using KnownOption = CliOptionTable::Option;

// A whole decimal number with an optional sign, nothing else; values far
// beyond every range saturate.
std::optional<qint64> wholeNumber(QStringView text)
{
    // The sign is kept aside and put back at the end, so "-5" parses and is left to the caller's
    // range check.
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.sliced(1);
    }
    // A sign alone, such as "+", is no number.
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        // Capping at each digit keeps the product below 2^63 however long the text is, as 2^53 *
        // 10 + 9 still fits. The loop runs on after the cap is reached, so a long number with a
        // letter at its end is still refused.
        value = std::min(value * 10 + (ch.unicode() - '0'), kSaturated);
    }
    return negative ? -value : value;
}

// A whole decimal number of 64 bits, with an optional plus sign as every
// number takes.
std::optional<quint64> seedNumber(QString text)
{
    // wholeNumber() cannot serve here: it caps at 2^53, while a seed may use all 64 bits, and
    // capped seeds would silently become the same one.
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    if (text.isEmpty())
        return std::nullopt;
    // toULongLong() would also take surrounding white space, so the digits are checked first; this
    // refuses "-1" too.
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    }
    // With only digits left, ok is false just for values above 18446744073709551615.
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// A number of bytes: a whole decimal number of at least 1, with K, M or G
// (1024, 1024^2, 1024^3) after it, upper or lower case.
std::optional<qint64> sizeNumber(QStringView text)
{
    qint64 unit = 1;
    if (!text.isEmpty()) {
        const QChar last = text.back().toUpper();
        unit = last == QLatin1Char('K') ? qint64(1) << 10
             : last == QLatin1Char('M') ? qint64(1) << 20
             : last == QLatin1Char('G') ? qint64(1) << 30
                                        : 1;
        // The suffix goes before the number is read; "K" alone leaves nothing and is refused
        // below.
        if (unit > 1)
            text.chop(1);
    }
    if (text.isEmpty() || text.front() == QLatin1Char('-'))
        return std::nullopt;
    const std::optional<qint64> n = wholeNumber(text);
    // Dividing the cap by the unit tests the product without computing it. For G the most is 2^53
    // / 2^30 = 8388608, so "8388608G" passes and "8388609G" does not. A plain number above 2^53
    // arrives already capped and counts as 2^53 bytes.
    if (!n || *n < 1 || *n > kSaturated / unit)
        return std::nullopt;
    // "512M" gives 512 * 1048576 = 536870912.
    return *n * unit;
}

// How many characters the state typed as `typed` is: code points for the
// model without the limits, where a pair is one character.
qsizetype stateLength(const QString &typed, bool codePoints)
{
    // A character outside the BMP is two UTF-16 units but one code point, so the same text can
    // have two lengths, depending on the model.
    const QString state = DispToChar(typed);
    return codePoints ? state.toUcs4().size() : state.size();
}

// Serves for one run() only, since the results gather in its members. It keeps a reference to the
// caller's list, which must outlive it.
class Parser {
public:
    explicit Parser(const QList<QByteArray> &arguments) : raw_(arguments)
    {
        // Decoded text is for matching and for values. File names are taken from raw_ at the same
        // index, as decoding may not keep bytes that are invalid in the locale.
        for (const QByteArray &arg : arguments)
            args_ << TerminalText::decode(arg);
    }

    ParsedArguments run()
    {
        bool optionsEnded = false;
        // The index is a member because valueFromNext() moves it past a value; such a value is
        // never looked at here as an option or a file.
        for (i_ = 0; i_ < args_.size() && !done(); ++i_) {
            const QString &arg = args_.at(i_);
            // The lone "-" must be caught before the dash tests, as shortOption() reads a second
            // character. An empty argument counts as a file name.
            if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-')))
                result_.options.files << raw_.at(i_);
            else if (arg == QLatin1String("--"))
                optionsEnded = true;
            else if (arg.startsWith(QLatin1String("--")))
                longOption(arg);
            else
                shortOption(arg);
        }
        // The state's length is known once the order is: before any source
        // is read, unless the order comes from a model file.
        // Morphemes imply the model without the limits; their state's
        // length is known once the dictionary splits it.
        if (result_.options.morphemes)
            result_.options.noLimits = true;
        // Both lengths are compared after the walk because -n and --no-limits may follow --view.
        // With -n 3, a state of two characters is refused.
        if (!done() && result_.options.view && !result_.options.loadModel && !result_.options.morphemes
            && stateLength(*result_.options.view, result_.options.noLimits) != result_.options.order)
            fail(CliTexts::text(CliTexts::kStateLength).arg(result_.options.order));
        // The first conflict that matches is the one reported. These tests come before
        // checkNeeds(), so a direct conflict is named rather than a need left unmet because of it.
        // --unit=morpheme with a limit fails here too, since it has set noLimits above.
        if (!done()) {
            const CliOptions &o = result_.options;
            if (o.noLimits && (o.kindsLimit || o.statesLimit))
                fail(CliTexts::text(CliTexts::kNotTogether)
                         .arg(o.statesLimit ? QStringLiteral("--states-limit") : QStringLiteral("--kinds-limit"),
                              QStringLiteral("--no-limits")));
            else if (o.loadModel && (o.orderGiven || o.kindsLimit || o.statesLimit))
                fail(CliTexts::text(CliTexts::kModelHasItsOrder));
            else if (zeroLength_ && (!o.saveModel || o.sentences))
                badValue(zeroLength_->first, zeroLength_->second, CliTexts::shared(Messages::kLengthRange));
            else if (o.savesModelToStandardOutput()
                     && ((o.lengthGiven && o.length > 0) || o.sentences || o.start || o.stats || o.view))
                fail(CliTexts::text(CliTexts::kModelToStandardOutput));
        }
        // Walks in command line order and stops at the first need not met; without the break a
        // later failure would replace its message.
        for (const auto &[option, name] : std::as_const(given_)) {
            if (done())
                break;
            checkNeeds(*option, name);
        }
        return result_;
    }

private:
    bool done() const { return result_.action != ParsedArguments::Action::Run; }

    // Whether what `option` needs was given too; otherwise bad usage, in a
    // line that names both.
    void checkNeeds(const KnownOption &option, const QString &name)
    {
        const CliOptions &o = result_.options;
        // --sentences makes text even beside --stats or --view, where generates() is false unless
        // a length was given.
        const bool text = o.sentences || o.generates();
        // What makes no text: -l 0, or --stats or --view alone.
        const QString noText = zeroLength_ && o.lengthGiven && o.length == 0
                                   ? zeroLength_->first + QStringLiteral(" 0")
                                   : o.stats ? QStringLiteral("--stats") : QStringLiteral("--view");
        switch (option.needs) {
        case CliOptionTable::Needs::Nothing:
            break;
        case CliOptionTable::Needs::LengthText:
            // Sentences are not measured by -l, so an option for text of a given length clashes
            // with them. Without --sentences it must still pass the plain text test, hence the
            // fall through.
            if (o.sentences)
                return fail(CliTexts::text(CliTexts::kNotTogether).arg(name, QStringLiteral("--sentences")));
            [[fallthrough]];
        case CliOptionTable::Needs::Text:
            if (!text)
                fail(CliTexts::text(CliTexts::kNeedsText).arg(name, noText));
            break;
        case CliOptionTable::Needs::TextOrStats:
            if (!text && !o.stats)
                fail(CliTexts::text(CliTexts::kNeedsTextOrStats).arg(name));
            break;
        case CliOptionTable::Needs::Output:
            if (!text && !o.stats && !o.view)
                fail(CliTexts::text(CliTexts::kNeedsOutput).arg(name));
            break;
        case CliOptionTable::Needs::Sentences:
            if (!o.sentences)
                fail(CliTexts::text(CliTexts::kNeedsPartner).arg(name, QStringLiteral("--sentences")));
            break;
        case CliOptionTable::Needs::Copies:
            if (!o.copies)
                fail(CliTexts::text(CliTexts::kNeedsPartner).arg(name, QStringLiteral("--copies")));
            break;
        case CliOptionTable::Needs::NoLimits:
            if (!o.noLimits)
                fail(CliTexts::text(CliTexts::kNeedsPartner).arg(name, QStringLiteral("--no-limits")));
            break;
        case CliOptionTable::Needs::Morphemes:
            if (!o.morphemes)
                fail(CliTexts::text(CliTexts::kNeedsPartner).arg(name, QStringLiteral("--unit=morpheme")));
            break;
        case CliOptionTable::Needs::SourceFile:
            // Only a loaded model can do without sources, and then nothing is learned for the
            // option to act on. Otherwise an empty list passes, as standard input may be read
            // instead.
            if (o.loadModel && o.files.isEmpty())
                fail(CliTexts::text(CliTexts::kNeedsSourceFile).arg(name));
            break;
        }
    }

    // Replaces an earlier error without asking, so callers stop after it or test done() first.
    void fail(const QString &error)
    {
        result_.action = ParsedArguments::Action::BadUsage;
        result_.error = error;
    }

    void longOption(const QString &arg)
    {
        // Splits at the first "=", so a value may hold more of them: "--start=a=b" gives "a=b".
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = arg.left(equals < 0 ? arg.size() : equals);
        QStringList ambiguous;
        const KnownOption *found = CliOptionTable::findLong(QStringView(name).sliced(2), &ambiguous);
        // Tested before the missing result, so that an abbreviation fitting several options lists
        // its candidates instead of being called unknown.
        if (!ambiguous.isEmpty())
            return fail(CliTexts::text(CliTexts::kAmbiguousOption).arg(shown(name), ambiguous.join(QLatin1Char(' '))));
        if (!found)
            return fail(CliTexts::text(CliTexts::kUnknownOption).arg(shown(name)));
        const KnownOption *option = found;
        // Messages name the option in full, whatever part of it was typed.
        const QString fullName = QStringLiteral("--") + QLatin1String(option->longName);
        if (!option->takesValue()) {
            // Looks for the "=" itself, so even an empty value after it is refused.
            if (equals >= 0)
                return fail(CliTexts::text(CliTexts::kValueNotTaken).arg(fullName));
            return apply(*option, fullName, QString());
        }
        // "--view=" passes an empty value on and does not take the next argument.
        if (equals >= 0)
            return apply(*option, fullName, arg.mid(equals + 1));
        valueFromNext(*option, fullName);
    }

    void shortOption(const QString &arg)
    {
        // run() sends only arguments of two or more characters here, so at(1) exists.
        const QString name = arg.left(2);
        const KnownOption *option = CliOptionTable::findShort(arg.at(1));
        if (!option)
            return fail(CliTexts::text(CliTexts::kUnknownOption).arg(shown(name)));
        if (!option->takesValue()) {
            // Short options cannot be bundled: letters after one that takes no value are an error.
            if (arg.size() > 2)
                return fail(CliTexts::text(CliTexts::kValueNotTaken).arg(name));
            return apply(*option, name, QString());
        }
        // Everything after the letter is the value, so "-n3" gives "3", while "-n=3" gives "=3",
        // which is no number.
        if (arg.size() > 2)
            return apply(*option, name, arg.mid(2));
        valueFromNext(*option, name);
    }

    void valueFromNext(const KnownOption &option, const QString &name)
    {
        if (i_ + 1 >= args_.size())
            return fail(CliTexts::text(CliTexts::kValueMissing).arg(name));
        // Takes the next argument whatever it looks like, even "--" or one starting with a dash;
        // "-n -3" therefore fails on the range of the order.
        ++i_;
        apply(option, name, args_.at(i_));
    }

    void badValue(const QString &name, const QString &value, const QString &wanted)
    {
        // One arg() call with three strings fills the places in a single pass, so a "%3" typed in
        // the value stays as it is.
        fail(CliTexts::text(CliTexts::kBadValue).arg(name, shown(value), wanted));
    }

    // What the user typed, as a message shows it.
    static QString shown(const QString &typed) { return TerminalText::escapedControls(typed); }

    void apply(const KnownOption &option, const QString &name, const QString &value)
    {
        CliOptions &o = result_.options;
        // Noted before the value is checked, which does no harm: a bad value ends the run before
        // needs are looked at. The entry points to the table's row, which must outlive the parser.
        if (option.needs != CliOptionTable::Needs::Nothing)
            given_.append({&option, name});
        switch (option.id) {
        case Id::Order: {
            const std::optional<qint64> n = wholeNumber(value);
            if (!n || *n < 1 || *n > kMaxOrder)
                return badValue(name, value, CliTexts::text(CliTexts::kOrderRange));
            o.order = int(*n);
            o.orderGiven = true;
            break;
        }
        case Id::KindsLimit:
        case Id::StatesLimit: {
            // Only the form is checked, and the text itself is stored; "-5" passes, "abc" does
            // not.
            if (!wholeNumber(value))
                return badValue(name, value, CliTexts::text(CliTexts::kLimitNotWhole));
            (option.id == Id::KindsLimit ? o.kindsLimit : o.statesLimit) = value;
            break;
        }
        case Id::NoLimits:
            o.noLimits = true;
            break;
        case Id::MemoryLimit: {
            const std::optional<qint64> n = sizeNumber(value);
            if (!n)
                return badValue(name, value, CliTexts::text(CliTexts::kMemorySize));
            o.memoryLimit = *n;
            break;
        }
        case Id::Length: {
            const std::optional<qint64> n = wholeNumber(value);
            // 0 is let through for now and judged in run(), once it is known whether --save-model
            // was given.
            if (!n || (*n != 0 && !isValidMakeLen(*n)))
                return badValue(name, value, CliTexts::shared(Messages::kLengthRange));
            o.length = int(*n);
            // Makes generates() go by the length alone, so -l 500 with --stats still writes text.
            // The last -l decides: a later nonzero length clears the remembered 0.
            o.lengthGiven = true;
            // 0 is for --save-model alone, which may come later.
            if (*n == 0)
                zeroLength_ = std::pair(name, value);
            else
                zeroLength_.reset();
            break;
        }
        case Id::Seed: {
            const std::optional<quint64> n = seedNumber(value);
            if (!n)
                return badValue(name, value, CliTexts::text(CliTexts::kSeedRange));
            o.seed = *n;
            break;
        }
        case Id::Encoding: {
            const std::optional<SourceEncoding> e = sourceEncodingNamed(value);
            if (!e)
                return badValue(name, value, CliTexts::text(CliTexts::kEncodingNames));
            o.encoding = *e;
            break;
        }
        case Id::View:
            o.view = value;
            break;
        case Id::Unit:
            if (value != QLatin1String("char") && value != QLatin1String("morpheme"))
                return badValue(name, value, CliTexts::text(CliTexts::kUnitNames));
            // A later --unit=char takes morphemes back. That works because noLimits is derived
            // from it only after the walk.
            o.morphemes = value == QLatin1String("morpheme");
            break;
        case Id::Dictionary:
            o.dictionary = value;
            break;
        case Id::Start:
            o.start = value;
            break;
        case Id::Sentences:
        case Id::MaxCopy:
        case Id::Tries:
        case Id::CopyMin: {
            const std::optional<qint64> n = wholeNumber(value);
            // Only --max-copy may be 0; the other three start at 1.
            const qint64 least = option.id == Id::MaxCopy ? 0 : 1;
            const qint64 most = option.id == Id::Sentences ? kMaxSentences : kMaxCount;
            if (!n || *n < least || *n > most) {
                return badValue(name, value,
                                CliTexts::text(option.id == Id::Sentences ? CliTexts::kSentencesRange
                                               : option.id == Id::MaxCopy ? CliTexts::kMaxCopyRange
                                               : option.id == Id::Tries   ? CliTexts::kTriesRange
                                                                          : CliTexts::kCopyMinRange));
            }
            const int v = int(*n);
            if (option.id == Id::Sentences)
                o.sentences = v;
            else if (option.id == Id::MaxCopy)
                o.maxCopy = v;
            else if (option.id == Id::Tries)
                o.tries = v;
            else
                o.copyMin = v;
            break;
        }
        case Id::Copies:
            o.copies = true;
            break;
        case Id::Aozora:
            o.aozora = true;
            break;
        case Id::LoadModel:
            o.loadModel = value;
            break;
        case Id::SaveModel:
            o.saveModel = value;
            break;
        case Id::NoLineBreaks:
            o.lineBreaks = false;
            break;
        case Id::Crlf:
            o.crlf = true;
            break;
        case Id::Stats:
            o.stats = true;
            break;
        case Id::Help:
            // Ends the walk in run(), so later arguments go unread and conflicts among earlier
            // options are not reported.
            result_.action = ParsedArguments::Action::Help;
            break;
        case Id::Version:
            result_.action = ParsedArguments::Action::Version;
            break;
        }
    }

    const QList<QByteArray> &raw_;
    QStringList args_;
    qsizetype i_ = 0;
    ParsedArguments result_;
    std::optional<std::pair<QString, QString>> zeroLength_; // the -l 0 given, as typed
    QList<std::pair<const KnownOption *, QString>> given_;  // options that need another, as named
};

} // namespace

ParsedArguments parseArguments(const QList<QByteArray> &arguments)
{
    // The parser lives only for this call, well within the life of the list it refers to.
    return Parser(arguments).run();
}
