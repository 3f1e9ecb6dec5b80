// Module entries and lists: names, paths, the stream form, instance chains
// and what moves when an entry of a chain goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "moduletest.h"

TEST(ModuleEntry, NamesDeriveFromTheFileName) {
    struct Case {
        const char* name;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "/p/-abc .tav", "abc"},
        {nullptr, "/p/---.tav", "???"},
        {nullptr, "/p/abcdefghijklmnopqrst.tav", "abcdefghijklmnop"},
        {nullptr, "/p/9lives.tav", "9lives"},
        {nullptr, "/p/My_Mod-2.tav", "My_Mod"},
        {"  Kept  ", "/p/other.tav", "Kept"},
        {"   ", "/p/blank.tav", "blank"},
        {"Named", nullptr, ""},
    };
    for (const Case& c : cases) {
        qModuleEntry e(c.name, c.path, nullptr, 0);
        e.deriveName();
        // Streaming a null char pointer is not allowed, so the case without a path prints a
        // placeholder.
        EXPECT_EQ(e.name, c.expected) << (c.path ? c.path : "(none)");
    }
    // A name of its own survives a change of path.
    qModuleEntry e("Own ", "/p/a.tav", nullptr, 0);
    // Were the name derived again, it would become "zzz".
    e.setFileName("/p/zzz.tav");
    e.deriveName();
    EXPECT_EQ(e.name, "Own");
}

TEST(ModuleList, PathsResolveAgainstTheFolderLexically) {
    StandInHost host;
    host.folder = "/proj/";
    qModuleEntry main(nullptr, "/proj/main.tav", nullptr, 0, &host);
    qModuleList list(&host, &main, 0, 0);
    EXPECT_EQ(list.folder.fullPath, "/proj/");
    struct Case {
        const char* stored;
        const char* resolved;
    };
    // Paths are worked out as text, so none of these files has to exist. A relative path is put
    // behind the folder, "." and ".." are folded away, a ".." above the root is dropped, and '\'
    // becomes '/'. For example "../up/M.TAV" becomes "/proj/../up/M.TAV" and then "/up/M.TAV",
    // with its case kept.
    const Case cases[] = {
        {"lib/m.tav", "/proj/lib/m.tav"},     {"/a/b/../c.tav", "/a/c.tav"}, {"/../x", "/x"},
        {"../up/M.TAV", "/up/M.TAV"},         {"lib\\n.tav", "/proj/lib/n.tav"}, {"./q.tav", "/proj/q.tav"},
        {"/abs/./r.tav", "/abs/r.tav"},
    };
    for (const Case& c : cases) EXPECT_EQ(list.resolvePath(qFileName(".tav", c.stored)), c.resolved) << c.stored;

    // Here the first member is the full path and the second the shortened one expected. The folder
    // is matched with its closing slash, so "/projx/m.tav" does not count as lying in "/proj/" and
    // stays whole.
    const Case relative[] = {
        {"/proj/lib/m.tav", "lib/m.tav"}, {"/proj/m.tav", "m.tav"}, {"/other/m.tav", "/other/m.tav"},
        {"/projx/m.tav", "/projx/m.tav"}, {"m.tav", "m.tav"},
    };
    for (const Case& c : relative) EXPECT_EQ(list.makeRelativePath(c.stored), c.resolved) << c.stored;
}

TEST(ModuleList, StreamFormRoundTripsByteForByte) {
    const std::string dir = tavTestTmp();
    StandInHost host;
    host.folder = dir + "/";
    qModuleEntry main(nullptr, (dir + "/main.tav").c_str(), nullptr, 0, &host);
    const std::string a = dir + "/a.lst", b = dir + "/b.lst";

    qModuleList empty(&host, &main, 0, 0);
    {
        // The stream lives in this block alone, so it is gone before the file's bytes are
        // compared.
        qFileStream s(a, 'w');
        ASSERT_EQ(empty.write(s), 1);
    }
    // Tag A0, the folder as a 16-bit length with the low byte first, its characters and a closing
    // zero, then a 16-bit count of 0. A folder of 7 characters would make 1 + 2 + 7 + 1 + 2 = 13
    // bytes.
    Bytes expected{0xA0};
    const std::string folder = dir + "/";
    expected.push_back(uint8_t(folder.size()));
    expected.push_back(uint8_t(folder.size() >> 8));
    expected.insert(expected.end(), folder.begin(), folder.end());
    expected.insert(expected.end(), {0, 0, 0});
    EXPECT_EQ(tavFileBytes<Bytes>(a), expected);

    qModuleList list(&host, &main, 0, 0);
    ASSERT_EQ(list.insertEntry(0, "Geo", "lib/Geo.tav"), 1);
    ASSERT_EQ(list.insertEntry(1, "Other", "/abs/Other.tav"), 1);
    // Inserting at 0 pushes the others back, giving First, Geo, Other. With three entries,
    // position 3 would still append.
    ASSERT_EQ(list.insertEntry(0, "First", "first.tav"), 1);
    EXPECT_EQ(list.insertEntry(4, "Beyond", "x.tav"), 0);  // beyond the count
    EXPECT_EQ(list.count(), 3);
    {
        qFileStream s(a, 'w');
        ASSERT_EQ(list.write(s), 1);
    }
    qModuleList back(&host, &main, 0, 0);
    {
        qFileStream s(a, 'r');
        // With 0 as the second argument the folder stored in the file replaces the list's own.
        ASSERT_EQ(back.read(s, 0), 1);
    }
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.entries[0]->name, "First");
    EXPECT_EQ(back.entries[1]->name, "Geo");
    EXPECT_EQ(back.entries[2]->name, "Other");
    // The entry keeps its path as stored; the folder is put in front when entryPath is asked for.
    EXPECT_EQ(back.entries[1]->fileName->fullPath, "lib/Geo.tav");  // case kept
    // The parent is not part of the file: entries read in are attached to the module that owns the
    // reading list.
    EXPECT_EQ(back.entries[1]->parent, &main);
    {
        qFileStream s(b, 'w');
        ASSERT_EQ(back.write(s), 1);
    }
    // Writing the list read back must give the same file, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(tavFileBytes<Bytes>(b), tavFileBytes<Bytes>(a));

    // Relative folders: the stored folder is ignored for the list's own.
    host.folder = "/moved/";
    qModuleList moved(&host, &main, 0, 0);
    {
        qFileStream s(a, 'r');
        ASSERT_EQ(moved.read(s, 1), 1);
    }
    EXPECT_EQ(moved.folder.fullPath, "/moved/");
    EXPECT_EQ(moved.entryPath(1), "/moved/lib/Geo.tav");

    // A list written elsewhere with '\' separators; a negative count and a
    // wrong tag are refused.
    {
        qFileStream s(a, 'w');
        // After the tag come the folder, the count and then a name and a path for each entry, so
        // the 2 has to match the two pairs written here.
        s.writeByte(0xA0).writeString("/w\\").writeInt16(2).writeString("N").writeString("sub\\n.tav");
        s.writeString("").writeString("Lib-One.tav");
    }
    qModuleList foreign(&host, &main, 0, 0);
    {
        qFileStream s(a, 'r');
        ASSERT_EQ(foreign.read(s, 0), 1);
    }
    EXPECT_EQ(foreign.folder.fullPath, "/w/");
    EXPECT_EQ(foreign.entryPath(0), "/w/sub/n.tav");
    EXPECT_EQ(foreign.entries[1]->name, "Lib");  // derived: it was stored without one
    // Both are as long as an empty list with no folder, so the refusal cannot come from a short
    // file. In the second the count FF FF reads as -1, being a signed 16-bit number.
    for (Bytes bad : {Bytes{0xA1, 0, 0, 0, 0, 0}, Bytes{0xA0, 0, 0, 0, 0xFF, 0xFF}}) {
        // The temporary stream is destroyed at the end of this statement, which flushes the bytes
        // before the file is opened for reading.
        std::ofstream(a, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), long(bad.size()));
        qModuleList l(&host, &main, 0, 0);
        qFileStream s(a, 'r');
        EXPECT_EQ(l.read(s, 0), 0);
    }
}

TEST(ModuleList, EditsMarkTheListAndKeepOrder) {
    StandInHost host;
    host.folder = "/p/";
    qModuleEntry main(nullptr, "/p/main.tav", nullptr, 0, &host);
    qModuleList list(&host, &main, 0, 0);
    for (const char* n : {"A", "B", "C"}) ASSERT_EQ(list.insertEntry(list.count(), n, nullptr), 1);
    EXPECT_EQ(list.modified, 1);
    EXPECT_EQ(list.relinkNeeded, 1);
    // The inserts set both marks; they are cleared so that the moves at the ends of the list can
    // be seen to change nothing.
    list.modified = list.relinkNeeded = 0;
    list.moveUp(0);  // nothing
    list.moveDown(2);  // nothing
    EXPECT_EQ(list.modified, 0);
    list.moveDown(0);
    // ABC became BAC with the move down, and moving position 2 up now gives BCA.
    list.moveUp(2);
    std::string order;
    for (qModuleEntry* e : list.entries) order += e->name;
    EXPECT_EQ(order, "BCA");
    // Kept for its address, which is compared with the host's record after the entry has been
    // deleted.
    qModuleEntry* b = list.entries[0];
    list.deleteEntry(0);
    EXPECT_EQ(host.removedMessages, std::vector<qModule*>{b});
    EXPECT_EQ(list.count(), 2);
    list.setRelative(1);
    EXPECT_EQ(host.relative, 1);
}

TEST(ModuleTree, TwoListsNamingOneFileFormOneChain) {
    Program p(tavTestTmp());
    writeModuleFile(p, "c.tav", {}, {"FUNCTION f(x) = x * 2"}, true);
    writeModuleFile(p, "a.tav", {"c.tav"});
    // This resolves to the same path as "c.tav", so the chain must be formed by resolved paths and
    // not by the text stored in each list.
    writeModuleFile(p, "b.tav", {"sub/../c.tav"});
    qModuleEntry* a = p.add("A", "a.tav");
    qModuleEntry* b = p.add("B", "b.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    ASSERT_TRUE(a->subModules && b->subModules);
    qModuleEntry* c1 = a->subModules->entries[0];
    qModuleEntry* c2 = b->subModules->entries[0];
    // The first in depth-first order holds the code; the other joins it.
    EXPECT_EQ(c1->prevInstance, nullptr);
    EXPECT_EQ(c1->nextInstance, c2);
    EXPECT_EQ(c2->prevInstance, c1);
    ASSERT_TRUE(c1->proc && c1->proc->exModule);
    EXPECT_EQ(c2->proc, nullptr);
    EXPECT_EQ(qModule::exModule(c1), c1->proc->exModule);
    // exModule looks at the given entry alone. Code that needs the compiled module of a later
    // instance has to go to firstInstance before asking, as the next check does.
    EXPECT_EQ(qModule::exModule(c2), nullptr);
    EXPECT_EQ(qModule::exModule(qModule::firstInstance(c2)), c1->proc->exModule);
    // Entries of the top list have depth 1, so a sub-module of A has depth 2.
    EXPECT_EQ(c1->depth(), 2);
    EXPECT_TRUE(a->isAncestorOf(c1));
    // Ancestry follows parents, not chains: c2 names the same file as c1 but hangs below B.
    EXPECT_FALSE(a->isAncestorOf(c2));
    std::string folder;
    qModule::getFolder(c2, folder);
    EXPECT_EQ(folder, p.dir);

    // Destroying the first instance hands editor, code, list and tab key to
    // the next entry outside its subtree.
    c1->editor = std::make_unique<StandInEditor>();
    c1->tabIndex = 3;
    // The leaf gives c1's list an entry whose parent can be checked after the list has moved to
    // another owner.
    c1->subModules = std::make_unique<qModuleList>(&p.host, c1, 0, 1700);
    ASSERT_EQ(c1->subModules->insertEntry(0, "Leaf", "leaf.tav"), 1);
    qModuleEntry* leaf = c1->subModules->entries[0];
    // Plain pointers are taken before the delete because c1 and its owning pointers will be gone.
    // Finding the same addresses in c2 shows that the objects were handed over and not built
    // again.
    qModuleEditor* editor = c1->editor.get();
    qProc* proc = c1->proc.get();
    // Cleared so that the single release expected below is the one caused by the delete.
    p.host.released.clear();
    p.top->deleteEntry(0);  // A, and with it c1
    EXPECT_EQ(c2->prevInstance, nullptr);
    EXPECT_EQ(c2->nextInstance, nullptr);
    EXPECT_EQ(c2->editor.get(), editor);
    EXPECT_EQ(c2->proc.get(), proc);
    EXPECT_EQ(c2->tabIndex, 3);
    ASSERT_TRUE(c2->subModules);
    EXPECT_EQ(c2->subModules->entries[0], leaf);
    // Moving the list is not enough: the parent of its entries, like the module and owner links of
    // the code below, has to be turned to c2, or it would point at a destroyed entry.
    EXPECT_EQ(leaf->parent, c2);
    EXPECT_EQ(proc->module, c2);
    EXPECT_EQ(proc->exModule->owner, c2);
    // The host is told once, with the editor and the entry that takes it over; a null second
    // member means that nobody does.
    ASSERT_EQ(p.host.released.size(), 1u);
    EXPECT_EQ(p.host.released[0].first, editor);
    EXPECT_EQ(p.host.released[0].second, c2);
}

// A path given to an entry of a module's own list finds the copy of the
// file the tree already holds, wherever in the tree it lies (before the
// module's entry or after it): the new entry joins its chain and loads no
// second copy.
TEST(ModuleTree, APathSetInAModulesListFindsTheTreesCopy) {
    for (bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "the copy before the module" : "the copy after the module");
        Program p(tavTestTmp());
        writeModuleFile(p, "c.tav", {}, {"FUNCTION f(x) = x * 2"}, true);
        writeModuleFile(p, "a.tav", {});
        // The place in the top list decides the depth-first order, so the copy comes either before
        // or after the entry added below A.
        qModuleEntry* c = copyFirst ? p.add("C", "c.tav") : nullptr;
        qModuleEntry* a = p.add("A", "a.tav");
        if (!copyFirst) c = p.add("C", "c.tav");
        ASSERT_EQ(p.top->resolveInstances(p.top), 1);
        ASSERT_TRUE(c->proc && c->proc->exModule);
        // a.tav names no sub-modules, so the entry may have no list yet.
        if (!a->subModules) a->subModules = std::make_unique<qModuleList>(&p.host, a, 0, 1700);
        qModuleList* own = a->subModules.get();
        // The copy lies outside A's own list, so it can be found only by starting from the top
        // list.
        EXPECT_EQ(own->topList(), p.top);
        // The entry starts without name and path; setEntryPath supplies the path, and the name "c"
        // follows from it.
        ASSERT_EQ(own->insertEntry(own->count(), nullptr, nullptr), 1);
        const int at = own->count() - 1;
        own->setEntryPath(at, "c.tav");
        qModuleEntry* added = own->entries[at];
        EXPECT_EQ(added->name, "c");
        EXPECT_EQ(added->firstInstance(), c->firstInstance());
        // One link is enough: the new entry is the chain's first or a later one, depending on the
        // order. The check below picks whichever of the two entries is not first and expects it to
        // hold no code.
        EXPECT_TRUE(added->prevInstance || added->nextInstance);
        // One copy of the code, held by the chain's first entry.
        EXPECT_EQ(added == added->firstInstance() ? c->proc.get() : added->proc.get(), nullptr);
    }
}

TEST(ModuleTree, AnEntryInsideTheDestroyedSubtreeNeverInherits) {
    Program p(tavTestTmp());
    // c uses d, d uses c again: the second c lies inside the first's subtree.
    writeModuleFile(p, "c.tav", {"d.tav"});
    // The files form a circle, yet resolveInstances succeeds, with the second c joined to the
    // chain of the first.
    writeModuleFile(p, "d.tav", {"c.tav"});
    qModuleEntry* c = p.add("C", "c.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    ASSERT_TRUE(c->subModules);
    qModuleEntry* d = c->subModules->entries[0];
    ASSERT_TRUE(d->subModules);
    qModuleEntry* inner = d->subModules->entries[0];
    EXPECT_EQ(inner->prevInstance, c);
    // By chain order inner would be the next heir, but it dies together with c. Handing it the
    // editor would leave the editor with a destroyed entry, so descendants have to be passed over.
    EXPECT_TRUE(c->isAncestorOf(inner));
    c->editor = std::make_unique<StandInEditor>();
    p.host.released.clear();
    p.top->deleteEntry(0);
    // The editor was released to nobody; nothing was handed on.
    ASSERT_FALSE(p.host.released.empty());
    for (auto& r : p.host.released) EXPECT_EQ(r.second, nullptr);
    EXPECT_EQ(p.top->count(), 0);
}

TEST(ModuleTree, AShallowerNewcomerBecomesTheListOwner) {
    Program p(tavTestTmp());
    writeModuleFile(p, "x.tav", {});
    writeModuleFile(p, "m.tav", {"x.tav"});
    writeModuleFile(p, "a.tav", {"m.tav"});
    qModuleEntry* a = p.add("A", "a.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    qModuleEntry* m = a->subModules->entries[0];
    ASSERT_TRUE(m->subModules);
    EXPECT_EQ(m->subModules->owner, m);
    EXPECT_EQ(m->depth(), 2);
    qModuleEntry* x = m->subModules->entries[0];
    EXPECT_EQ(x->parent, m);

    // The newcomer is added without a path and joins the chain when the path is set, after m and
    // its list are already in place.
    ASSERT_EQ(p.top->insertEntry(1, nullptr, nullptr), 1);
    p.top->setEntryPath(1, "m.tav");
    qModuleEntry* m2 = p.top->entries[1];
    // Depth-first order puts everything below A before the second top entry, so m stays first in
    // the chain although m2 is shallower.
    EXPECT_EQ(m2->prevInstance, m);
    EXPECT_EQ(m2->name, "m");
    // Two rules meet here: the list is still reached through m, the chain's first entry, while its
    // owner is the shallowest instance, m2 at depth 1.
    EXPECT_EQ(m->subModules->owner, m2);
    EXPECT_EQ(x->parent, m2);
    // Depth is counted through the new owner: 2 below m2, where it was 3 below m.
    EXPECT_EQ(x->depth(), 2);
    EXPECT_EQ(m->shallowestInstance(), m2);

    // The owner leaves: the shallowest of the rest takes the list again.
    p.top->deleteEntry(1);
    EXPECT_EQ(m->nextInstance, nullptr);
    EXPECT_EQ(m->subModules->owner, m);
    EXPECT_EQ(x->parent, m);
}

TEST(ModuleTree, ClosingAnEditorKeepsCodeOnlyWhenItMatchesTheText) {
    Program p(tavTestTmp());
    qModuleEntry* e = p.add("M", "m.tav");
    e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = x + 1"});
    ASSERT_TRUE(compileEntry(*e));
    qProc* kept = e->proc.get();
    e->closeEditor();
    EXPECT_EQ(e->editor, nullptr);
    EXPECT_EQ(e->proc.get(), kept);
    EXPECT_TRUE(p.host.forgotten.empty());

    // The first editor was destroyed on closing, so the second half needs a new one, compiled
    // again to start from matching code.
    e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = x + 1"});
    ASSERT_TRUE(compileEntry(*e));
    qProc* dropped = e->proc.get();
    static_cast<StandInEditor*>(e->editor.get())->changed = true;
    e->closeEditor();
    EXPECT_EQ(e->proc, nullptr);
    // An exact match with one element also shows that neither the first close nor the second
    // compile reported any code as forgotten.
    EXPECT_EQ(p.host.forgotten, std::vector<qProc*>{dropped});
    EXPECT_EQ(p.host.released.back().second, nullptr);
}

TEST(ModuleTree, MakeFindsModulesToCompileAndLinkTablesFollowTheTree) {
    Program p(tavTestTmp());
    qModuleEntry* a = p.add("A", "a.tav");
    qModuleEntry* b = p.add("B", "b.tav");
    EXPECT_EQ(p.top->findModuleToCompile(), a);
    for (qModuleEntry* e : {a, b}) {
        e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION g(x) = x"});
        ASSERT_TRUE(compileEntry(*e));
    }
    EXPECT_EQ(p.top->findModuleToCompile(), nullptr);
    static_cast<StandInEditor*>(b->editor.get())->changed = true;
    qProc* stale = b->proc.get();
    // The search also acts: on meeting code older than its text it drops that code and tells the
    // host, so the old pointer had to be saved first.
    EXPECT_EQ(p.top->findModuleToCompile(), b);
    EXPECT_EQ(b->proc, nullptr);
    EXPECT_EQ(p.host.forgotten.back(), stale);
    ASSERT_TRUE(compileEntry(*b));

    qExModule holder;
    // The table needs room for both entries of the top list before it is filled.
    ASSERT_TRUE(qLinker::allocLinkedModules(holder, 2));
    ASSERT_EQ(p.top->fillLinkTable(holder, 1), 1);
    EXPECT_EQ(holder.linked[0], a);
    EXPECT_EQ(holder.linked[1], b);
    // A module with sub-modules but no code of its own cannot be linked.
    a->subModules = std::make_unique<qModuleList>(&p.host, a, 0, 1700);
    ASSERT_EQ(a->subModules->insertEntry(0, "B2", "b.tav"), 1);
    // The chain is joined by hand, without resolveInstances, so B2 becomes a later instance of b
    // and has no code itself.
    b->joinChain(a->subModules->entries[0]);
    EXPECT_EQ(a->prepareLinkTables(1), 1);
    EXPECT_EQ(a->exModule()->linkedCount, 1);
    // The table holds the entry from A's own list, not b, the first of its chain.
    EXPECT_EQ(a->exModule()->linked[0], a->subModules->entries[0]);
    a->dropCompiled();
    EXPECT_EQ(a->prepareLinkTables(1), 0);
}

TEST(ModuleTree, AFolderLinkedIntoItselfEndsTheTree) {
    Program p(tavTestTmp());
    // A link left by an earlier run would make the creation below throw; removing a missing one
    // does no harm.
    std::filesystem::remove(p.dir + "x");
    // The link leads back to its own folder, so m.tav, x/m.tav and x/x/m.tav are one file under
    // three paths. Paths are compared as text, so no chain forms to end the descent.
    std::filesystem::create_directory_symlink(".", p.dir + "x");
    // Every level names the same file by a longer path.
    writeModuleFile(p, "m.tav", {"x/m.tav"});
    qModuleEntry* m = p.add("M", "m.tav");
    EXPECT_EQ(p.top->resolveInstances(p.top), 0);
    int depth = 0;
    // Follows the first entry of each list and counts the levels that were loaded.
    for (qModuleEntry* e = m; e && e->subModules && e->subModules->count(); e = e->subModules->entries[0]) ++depth;
    // The system stops following the link after a few dozen levels, the
    // module tree at 256; either way the load ends and reports its failure.
    EXPECT_GT(depth, 10);
    EXPECT_LE(depth, 257);
}
