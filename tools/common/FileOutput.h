#pragma once

#include <string>
#include <vector>

namespace zq::tools {

// Paths are read as the platform layer reads every path, as the tools' check of their outputs reads
// them; a failure names the file and gives the system's reason: "cannot write <path>: <reason>".

// Replaces the file with the bytes, whole or not at all (the old file stays on failure). False, with
// the reason in error, when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// Files a tool writes together, each replaced whole, and none of them unless all of them can be.
// Every destination is checked before anything is written: no folder at a file's name, and its
// folder one that may be written to (or one that can be made where it is missing). Then the missing
// folders are made, every file is written beside its destination, and only once all are written are
// they moved into place. A full disk or a folder that refuses a file leaves every destination as it
// was, and takes away the folders it made.
class CFileOutputs {
public:
    void Add(const std::string& path, std::string bytes);
    // False, with the reason in error, when nothing was written; a file that cannot be moved into
    // place after the checks (what the disk does at that moment) also answers false, the files
    // before it written.
    bool Write(std::string& error) const;

private:
    struct Output {
        std::string path;
        std::string bytes;
    };
    bool Check(std::vector<std::string>& missing, std::string& error) const;

    std::vector<Output> m_Outputs;
};

} // namespace zq::tools
