// bench_settings_relations [COUNT]: normalises relation lists of COUNT,
// 2 x COUNT and 4 x COUNT entries (default 40,000; every seventh name a
// case-insensitive repeat of an earlier one) and prints the time of each and
// the growth from one size to the next, which stays near 2 for a linear
// normalisation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/relations.hpp"

namespace {

std::vector<kavelo::RelationEntry> relation_list(int count) {
    std::vector<kavelo::RelationEntry> list;
    for (int i = 0; i < count; ++i) {
        const std::string name = i % 7 == 6 ? "VERWANDTER " + std::to_string(i / 2) : "Verwandter " + std::to_string(i);
        list.push_back({"r" + std::to_string(i), name, "weiblich"});
    }
    return list;
}

double seconds_for(int count) {
    const auto list = relation_list(count);
    const auto start = std::chrono::steady_clock::now();
    const auto normalized = kavelo::normalize_relations(list);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (normalized.empty()) std::abort();
    return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 40000;
    double previous = 0;
    for (const int factor : {1, 2, 4}) {
        const double took = seconds_for(count * factor);
        std::printf("%7d Einträge: %.3f s", count * factor, took);
        if (previous > 0) std::printf("  (x %.2f)", took / previous);
        std::printf("\n");
        previous = took;
    }
    return 0;
}
