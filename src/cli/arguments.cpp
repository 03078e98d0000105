#include "cli/arguments.h"

#include "cli/clitexts.h"
#include "common/messages.h"
#include "generate/generator.h"

#include <QStringList>

#include <array>
#include <limits>

namespace {

constexpr int kMaxOrder = 8;
// Whole numbers beyond this are all alike "too large" to every option.
constexpr qint64 kSaturated = qint64(1) << 53;

enum class Id { Order, KindsLimit, StatesLimit, Length, NoLineBreaks, Crlf, Seed, Stats, View, Encoding, Help, Version };

struct KnownOption {
    const char *longName;
    char shortName;  // 0 when there is none
    bool takesValue;
    Id id;
};

constexpr std::array<KnownOption, 12> kOptions{{
    {"order", 'n', true, Id::Order},
    {"kinds-limit", 0, true, Id::KindsLimit},
    {"states-limit", 0, true, Id::StatesLimit},
    {"length", 'l', true, Id::Length},
    {"no-line-breaks", 0, false, Id::NoLineBreaks},
    {"crlf", 0, false, Id::Crlf},
    {"seed", 0, true, Id::Seed},
    {"stats", 0, false, Id::Stats},
    {"view", 0, true, Id::View},
    {"encoding", 0, true, Id::Encoding},
    {"help", 0, false, Id::Help},
    {"version", 0, false, Id::Version},
}};

const KnownOption *findLong(QStringView name)
{
    for (const KnownOption &option : kOptions) {
        if (name == QLatin1String(option.longName))
            return &option;
    }
    return nullptr;
}

const KnownOption *findShort(QChar name)
{
    for (const KnownOption &option : kOptions) {
        if (option.shortName != 0 && name == QLatin1Char(option.shortName))
            return &option;
    }
    return nullptr;
}

// A whole decimal number with an optional sign, nothing else; values far
// beyond every range saturate.
std::optional<qint64> wholeNumber(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        value = std::min(value * 10 + (ch.unicode() - '0'), kSaturated);
    }
    return negative ? -value : value;
}

std::optional<quint64> seedNumber(const QString &text)
{
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<SourceEncoding> encodingNamed(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("auto"))
        return SourceEncoding::Auto;
    if (n == QLatin1String("cp932") || n == QLatin1String("windows-31j") || n == QLatin1String("shift_jis"))
        return SourceEncoding::Cp932;
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return SourceEncoding::Utf8;
    return std::nullopt;
}

class Parser {
public:
    explicit Parser(const QList<QByteArray> &arguments) : raw_(arguments)
    {
        for (const QByteArray &arg : arguments)
            args_ << QString::fromLocal8Bit(arg);
    }

    ParsedArguments run()
    {
        bool optionsEnded = false;
        for (i_ = 0; i_ < args_.size() && !done(); ++i_) {
            const QString &arg = args_.at(i_);
            if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-')))
                result_.options.files << raw_.at(i_);
            else if (arg == QLatin1String("--"))
                optionsEnded = true;
            else if (arg.startsWith(QLatin1String("--")))
                longOption(arg);
            else
                shortOption(arg);
        }
        return result_;
    }

private:
    bool done() const { return result_.action != ParsedArguments::Action::Run; }

    void fail(const QString &error)
    {
        result_.action = ParsedArguments::Action::BadUsage;
        result_.error = error;
    }

    void longOption(const QString &arg)
    {
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = arg.left(equals < 0 ? arg.size() : equals);
        const KnownOption *option = findLong(QStringView(name).sliced(2));
        if (!option)
            return fail(CliTexts::kUnknownOption.arg(name));
        if (!option->takesValue) {
            if (equals >= 0)
                return fail(CliTexts::kValueNotTaken.arg(name));
            return apply(*option, name, QString());
        }
        if (equals >= 0)
            return apply(*option, name, arg.mid(equals + 1));
        valueFromNext(*option, name);
    }

    void shortOption(const QString &arg)
    {
        const QString name = arg.left(2);
        const KnownOption *option = findShort(arg.at(1));
        if (!option)
            return fail(CliTexts::kUnknownOption.arg(name));
        if (arg.size() > 2)
            return apply(*option, name, arg.mid(2));
        valueFromNext(*option, name);
    }

    void valueFromNext(const KnownOption &option, const QString &name)
    {
        if (i_ + 1 >= args_.size())
            return fail(CliTexts::kValueMissing.arg(name));
        ++i_;
        apply(option, name, args_.at(i_));
    }

    void badValue(const QString &name, const QString &value, const QString &wanted)
    {
        fail(CliTexts::kBadValue.arg(name, value, wanted));
    }

    void apply(const KnownOption &option, const QString &name, const QString &value)
    {
        CliOptions &o = result_.options;
        switch (option.id) {
        case Id::Order: {
            const std::optional<qint64> n = wholeNumber(value);
            if (!n || *n < 1 || *n > kMaxOrder)
                return badValue(name, value, CliTexts::kOrderRange);
            o.order = int(*n);
            break;
        }
        case Id::KindsLimit:
        case Id::StatesLimit: {
            if (!wholeNumber(value))
                return badValue(name, value, CliTexts::kLimitNotWhole);
            (option.id == Id::KindsLimit ? o.kindsLimit : o.statesLimit) = value;
            break;
        }
        case Id::Length: {
            const std::optional<qint64> n = wholeNumber(value);
            if (!n || !isValidMakeLen(*n))
                return badValue(name, value, Messages::kLengthRange);
            o.length = int(*n);
            o.lengthGiven = true;
            break;
        }
        case Id::Seed: {
            const std::optional<quint64> n = seedNumber(value);
            if (!n)
                return badValue(name, value, CliTexts::kSeedRange);
            o.seed = *n;
            break;
        }
        case Id::Encoding: {
            const std::optional<SourceEncoding> e = encodingNamed(value);
            if (!e)
                return badValue(name, value, CliTexts::kEncodingNames);
            o.encoding = *e;
            break;
        }
        case Id::View:
            o.view = value;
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
};

} // namespace

ParsedArguments parseArguments(const QList<QByteArray> &arguments)
{
    return Parser(arguments).run();
}
