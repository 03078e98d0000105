// The resident memory of the model: after start-up at the default limits,
// after learning the benchmark text, and with both limits at 32767 before
// and after learning. Each case runs in a process of its own, so that what
// one case freed does not hide what the next one takes. The model must stay
// near what it uses, not what its limits would allow.

#include "benchsupport.h"

#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Case {
    const char *name;
    std::int16_t states;
    std::int16_t kinds;
};

void runCase(const Case &c)
{
    const long before = bench::residentKiB();
    ModelStore model;
    model.setOrderAndLimits(2, c.states, c.kinds);
    model.InitSource();
    const long made = bench::residentKiB();
    const LearnResult r = LearnSource(model, bench::corpusPath(), nullptr, SourceEncoding::Cp932);
    const long learned = bench::residentKiB();
    std::printf("%-24s dense tables %8.1f MiB | VmRSS before %6.1f MiB, tables made %6.1f MiB (+%.1f), "
                "learned %6.1f MiB (+%.1f): %lld characters, %d states, %d kinds, %s\n",
                c.name, double(model.nominalTableBytes()) / (1 << 20), before / 1024.0, made / 1024.0,
                (made - before) / 1024.0, learned / 1024.0, (learned - made) / 1024.0,
                static_cast<long long>(model.gTotal), model.stateCount(), model.kindCount(),
                r.outcome == LearnResult::Outcome::Completed ? "completed" : "stopped at a limit");
}

} // namespace

int main(int argc, char **argv)
{
    if (bench::listingOnly(argc, argv))
        return 0;
    bench::requireCorpus();
    const Case cases[] = {
        {"start-up limits", 10000, 1200},
        {"largest limits", 32767, 32767},
    };
    std::printf("Order 2, corpus %s\n", qPrintable(bench::corpusPath()));
    for (const Case &c : cases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            runCase(c);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
