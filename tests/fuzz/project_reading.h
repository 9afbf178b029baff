#pragma once
// Opening a project file and reading every row as the window and the command
// line do: its header, its comment, its container's files and the view's
// computation of them.

#include "fuzz_support.h"
#include "store/comments.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/results_archive.h"
#include "store/working_folder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvel::fuzz {

// Rows read per kind; a hostile headers file may list far more, and reading
// a few exercises every path a row takes.
inline constexpr std::uint32_t kRowsReadPerKind = 6;

// One working folder for the whole run, as the program has.
inline ProjectStore& FuzzStore() {
    static ProjectStore* store = [] {
        auto* s = new ProjectStore;
        if (!CreateTempDir(s->Folder, ScratchFolder().substr(0, ScratchFolder().size() - 1)))
            std::abort();
        s->LastProjectDir = ScratchFolder();
        return s;
    }();
    return *store;
}

inline void OpenAndReadProject(const std::string& projectPath) {
    ProjectStore& store = FuzzStore();
    if (!OpenProject(store, projectPath)) return;
    ReadProjectComment(store);
    for (ResultKind kind : kResultKinds) {
        GetAllResultComments(store, kind);
        const std::uint32_t rows = std::min(store.Record.Count(kind), kRowsReadPerKind);
        for (std::uint32_t row = 0; row < rows; ++row) {
            ResultHeader h;
            if (HeaderRead(store, kind, static_cast<int>(row), h) != 0) continue;
            GetResultComment(store, kind, static_cast<int>(row));
            const std::string container = ContainerPathOf(store, kind, static_cast<int>(row));
            const std::string folder = store.Folder.UnpackFolder(kind);
            DeleteFilesFromFolder(folder);
            if (container.empty() || ExtractAllFromZip(container, folder) != 0) continue;
            ComputeView(kind, h, folder);
        }
    }
    CloseProject(store);
}

} // namespace quorvel::fuzz
