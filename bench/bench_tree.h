#pragma once

// A reproducible file tree for the search benchmarks: the same shape, names and
// file sizes on every machine for the same parameters (the generator is
// std::mt19937, whose output the standard fixes). Built once; a later run that
// asks for the same tree finds it complete and reuses it.

#include <cstdint>
#include <string>

struct BenchTreeShape {
    int files = 200000;
    int directories = 20000;
    // Symbolic links to directories of the tree, one of them to an ancestor of
    // its own directory; walkers must not follow them.
    int directoryLinks = 8;
    std::uint32_t seed = 20240917;
    // About one file in this many ends in ".txt", in varying letter case.
    int txtOneIn = 4;
};

BenchTreeShape SmallBenchTree();

struct BenchTree {
    std::string root;  // without a trailing "/"
    bool reused = false;
    double buildSeconds = 0;
};

// Builds the tree under `root` unless the complete tree of this shape is
// already there. A directory that exists, is not empty and was not made by
// this builder is left alone: std::runtime_error.
BenchTree BuildBenchTree(const std::string& root, const BenchTreeShape& shape);

// "tree ROOT: N files, M directories, L directory links (reused)" on one line.
void PrintBenchTree(const BenchTree& tree, const BenchTreeShape& shape);
