// Writes the seed records of the table and variable view fuzz targets
// (table_record_fuzz, variable_view_fuzz): each a reader byte (0 file, 1
// tape, 2 edit record) and the bytes the object's own writer wrote. Run it
// when a record layout changes, then commit what it wrote:
//   QT_QPA_PLATFORM=offscreen <build>/tests/fuzz/write_object_seeds tests/fuzz/seeds
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "tests/objects_window/table_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once from argv, before the first writeSeed call; writeSeed adds the slashes itself.
std::string g_seeds;
// Goes false at a failed open or close and is not set back, so the other seeds are still written
// while the process exits with 1.
bool g_ok = true;

// The folder must already exist, since fopen creates the file but not its directory. A seed of the
// same name is replaced.
void writeSeed(const std::string& folder, const std::string& name, uint8_t reader, const Bytes& bytes) {
    const std::string path = g_seeds + "/" + folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "write_object_seeds: cannot write %s\n", path.c_str());
        g_ok = false;
        return;
    }
    // The fuzz targets take the first byte modulo 3, so 0, 1 and 2 pick the reader directly and
    // the record starts at the second byte.
    std::fputc(reader, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes what stdio still buffers, so an error at that point counts as a failure too.
    if (std::fclose(f) != 0) g_ok = false;
}

// The tape's position after the write is the record's length. The bytes are copied out because the
// tape ends with this call.
Bytes tapeBytes(qObject& o) {
    qTape t;
    o.writeToTape(t);
    return Bytes(t.buffer(), t.buffer() + t.position());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_object_seeds <seeds folder>\n");
        return 2;
    }
    g_seeds = argv[1];
    TableDoc d;
    TableVars vars;
    auto t = std::make_unique<qTable>(&d.info, 1);
    t->columns.resize(2);
    t->columns[0].setName("x");
    t->columns[0].title = "x";
    t->columns[0].shown = vars.vector({1, 2, 3}, "x");
    t->columns[1].setName("y");
    t->columns[1].title = "x\\sp2";
    t->columns[1].shown = vars.vector({1, 4, 9}, "y");
    t->rowsShown = 3;
    writeSeed("table_record", "file-live", 0, fileRecordOf(*t));
    writeSeed("table_record", "file-frozen", 0, fileRecordOf(*t, true));
    writeSeed("table_record", "tape-live", 1, tapeBytes(*t));
    // The edited state that takeEdit compares with the table: one column in place of two, and
    // other rows, border and flags. Only the after tape becomes a seed.
    qTable scratch(&d.info, 1);
    scratch.columns.resize(1);
    scratch.columns[0].setName("m.2");
    scratch.rowsShown = 4;
    scratch.firstRow = 1;
    scratch.border = 1;
    scratch.ownFlags = qTable::SHADOW | qTable::HGRID;
    qTape before, after;
    t->takeEdit(scratch, false, nullptr, before, after);
    writeSeed("table_record", "edit-all", 2, Bytes(after.buffer(), after.buffer() + after.position()));
    // Freezing changes the table itself, so it waits until the live seeds and the edit have been
    // taken.
    t->freezeColumns(true);
    t->ownFlags |= qTable::FROZEN;
    writeSeed("table_record", "tape-frozen", 1, tapeBytes(*t));

    qText v(&d.info, 1);
    v.name = "f:s";
    v.shown = vars.complex(3, -4, "s");
    writeSeed("variable_view", "file-live", 0, fileRecordOf(v));
    writeSeed("variable_view", "file-frozen", 0, fileRecordOf(v, true));
    writeSeed("variable_view", "tape-live", 1, tapeBytes(v));
    qTape b2, a2;
    v.takeEdit("g:t", 2, 12, 4, false, nullptr, b2, a2, false);
    writeSeed("variable_view", "edit", 2, Bytes(a2.buffer(), a2.buffer() + a2.position()));
    // The view is destroyed before vars, which made this value, so the pointer is dropped first
    // and the view's destructor does not meet it.
    v.shown = nullptr;
    return g_ok ? 0 : 1;
}
