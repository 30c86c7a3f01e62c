#pragma once

// The main() of a benchmark that needs a Qt application: settings and logs of the
// run go to a folder of its own, never the user's. Widget benchmarks pass QApplication.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace vorn::bench {

// `prepare` runs once the application exists: it makes what the benchmarks read and
// may register benchmarks of its own.
template <class Application = QCoreApplication>
int runInPrivateHome(int argc, char** argv, const std::function<void()>& prepare = {}) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    Application app(argc, argv);
    if (prepare) prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vorn::bench
