// kibbo-artgen: draws the generated content sources.
//
//   kibbo-artgen CONTENT_DIR [TOPIC...]
//
// Writes the pictures of each topic (all topics without one) under CONTENT_DIR: the sheets into
// pictures/, the program's own resources into program/. The same program always writes the same
// files.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "topics.h"

int main(int argc, char** argv) {
    using namespace kibbo::art;
    if (argc < 2) {
        std::fprintf(stderr, "usage: kibbo-artgen CONTENT_DIR [TOPIC...]\ntopics:");
        for (const Topic& topic : Topics()) std::fprintf(stderr, " %s", topic.Name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::vector<std::string> wanted(argv + 2, argv + argc);
    try {
        for (const Topic& topic : Topics()) {
            const bool named = std::find(wanted.begin(), wanted.end(), std::string(topic.Name)) != wanted.end();
            if (wanted.empty() ? !topic.ByDefault : !named) continue;
            topic.Write(dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kibbo-artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
