#pragma once
// The main function of a benchmark program that needs a Qt application object (event loop,
// clipboard, windows): `Application` is QCoreApplication or QApplication.
#include <benchmark/benchmark.h>

namespace sayloft {

template <typename Application>
int runQtBenchmarks(int argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace sayloft
