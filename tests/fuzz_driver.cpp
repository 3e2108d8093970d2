// Runs a fuzz harness without libFuzzer: every file of the seed folder,
// then a bounded number of inputs made from them by small mutations
// (flipped, inserted and deleted bytes, cut and joined seeds), from a fixed
// seed so that a failure repeats.  Usage: fuzz_NAME CORPUS_DIR [COUNT]
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> read_seeds(const std::string& dir) {
    std::vector<std::string> seeds;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        closedir(d);
    }
    if (seeds.empty()) seeds.emplace_back();
    return seeds;
}

void run(const std::string& s) { LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [COUNT]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> seeds = read_seeds(argv[1]);
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;
    for (const std::string& s : seeds) run(s);
    std::mt19937 rng(12345);
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(rng() % n); };
    for (long i = 0; i < count; ++i) {
        std::string s = seeds[pick(seeds.size())];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 6) {
            case 0: if (!s.empty()) s[pick(s.size())] = char(rng()); break;
            case 1: s.insert(s.begin() + std::ptrdiff_t(pick(s.size() + 1)), char(rng())); break;
            case 2: if (!s.empty()) s.erase(pick(s.size()), 1 + pick(4)); break;
            case 3: s += seeds[pick(seeds.size())]; break;
            case 4: if (!s.empty()) s.resize(pick(s.size())); break;
            case 5: if (!s.empty()) s[pick(s.size())] ^= char(1 << (rng() % 8)); break;
            }
        }
        run(s);
    }
    std::printf("%zu seeds and %ld made inputs ran\n", seeds.size(), count);
    return 0;
}
