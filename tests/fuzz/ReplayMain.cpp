// Replays inputs through a fuzz target without libFuzzer, so every compiler
// builds the target and CTest runs it over its corpus in each build, the
// sanitizer builds included. Arguments are folders (every regular file in
// them, in name order) or single files (an input libFuzzer reported).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

namespace fs = std::filesystem;

// The inputs an argument names; false, with the reason printed, when there
// are none.
bool CollectInputs(const fs::path& path, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path);
        return true;
    }
    if (!fs::exists(path, error)) {
        std::fprintf(stderr, "fuzz replay: %s does not exist\n", path.c_str());
        return false;
    }
    if (!fs::is_directory(path, error)) {
        std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", path.c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            found.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "fuzz replay: cannot read the folder %s: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    if (found.empty()) {
        std::fprintf(stderr, "fuzz replay: the folder %s holds no input\n", path.c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

// The file's bytes in a buffer of exactly their size, as libFuzzer hands
// them over, so a read past the end meets AddressSanitizer's redzone.
bool ReplayInput(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        std::fprintf(stderr, "fuzz replay: cannot open %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    const std::unique_ptr<uint8_t[]> pData(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), pData.get());
    // Named before the call: a crash report then follows its input's name.
    std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(pData.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder or input>...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!CollectInputs(argv[i], inputs))
            return 1;
    for (const fs::path& input : inputs)
        if (!ReplayInput(input))
            return 1;
    std::fprintf(stderr, "fuzz replay: %zu inputs passed\n", inputs.size());
    return 0;
}
