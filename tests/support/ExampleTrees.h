#pragma once

#include "tests/support/TempTree.h"

namespace parvex::test {

// Two small trees with every kind of difference: p/ and s/ below `t` (a TempTree, or its
// Windows counterpart). The same trees as scripts/make-demo builds.
template <class Tree>
void MakeExampleTrees(const Tree& t) {
    t.File("p/.git/HEAD", 1);
    t.File("p/a.txt", 100);
    t.File("p/docs/old/x.doc", 5);
    t.File("p/docs/r1.doc", 10);
    t.File("p/docs/r2.doc", 20);
    t.File("p/pics/p1.jpg", 50);
    t.File("p/Thumbs.db", 7);
    t.File("s/a.txt", 120);
    t.File("s/b.txt", 3);
    t.File("s/docs/new/y.doc", 1);
    t.File("s/docs/r1.doc", 10);
    t.File("s/docs/r3.doc", 30);
    t.File("s/music/m1.mp3", 4);
    t.File("s/music/sub/m2.mp3", 6);
}

}  // namespace parvex::test
