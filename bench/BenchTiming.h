#pragma once
// Timing helpers shared by the benchmark programs.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace vt::bench {

// The median time of `work` in milliseconds, each run after an untimed
// `prepare`.
inline double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        t.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace vt::bench
