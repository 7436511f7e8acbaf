#pragma once
// Which program this process is: the designer (Quillmark) or the runtime
// (Vantora). The shared layers choose their designer or runtime behaviour by
// this one process-wide flag, set once at start before any theme is read;
// tests switch it around a case.
#include <atomic>

namespace edit_mode_detail {
inline std::atomic<bool> designer{false};
}

inline bool IsDesignerBuild()
{
    return edit_mode_detail::designer.load(std::memory_order_relaxed);
}

inline void SetDesignerBuild(bool designer)
{
    edit_mode_detail::designer.store(designer, std::memory_order_relaxed);
}
