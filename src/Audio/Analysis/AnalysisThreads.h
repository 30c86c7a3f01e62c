#pragma once

class QThreadPool;

namespace vorn::AnalysisThreads {

// The pool the cached measures build on: a pool of its own, so a caller that waits for
// a result on another pool never holds the thread that result needs.
QThreadPool& pool();

} // namespace vorn::AnalysisThreads
