// Writes the Dozerod test ROM set: the assembled test program split into the six program ROMs of
// the board's ROM list, four sprite-image ROMs and the three colour PROMs, as a folder
// <out>/dozerod/ and as a zip file <out>/dozerod.zip with stored members.
//
//   dozerod_romset <program.hex> <out folder>
//
// The images are our own test data, not the real game's: their CRCs differ from the ROM list's,
// so the loader reports them as wrong and asks for a key before the game runs.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dozerod/romset_data.h"
#include "m6809/hexload.h"

namespace {

using dozerod_test::RomFile;

bool write_file(const std::string &path, const std::vector<u8> &bytes) {
    const std::string tmp = path + ".tmp";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (fclose(f) == 0) && ok;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) remove(tmp.c_str());
    return ok;
}

void put16(std::vector<u8> &out, unsigned v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}
void put32(std::vector<u8> &out, unsigned long v) {
    put16(out, v & 0xffff);
    put16(out, (v >> 16) & 0xffff);
}

// A zip file of stored members, as any unzip tool reads it.
std::vector<u8> make_zip(const std::vector<RomFile> &members) {
    std::vector<u8> out, central;
    for (const RomFile &m : members) {
        const unsigned long crc = crc32(0L, m.bytes.data(), static_cast<uInt>(m.bytes.size()));
        const unsigned long offset = out.size();
        put32(out, 0x04034b50);
        put16(out, 10);                  // version needed
        put16(out, 0);                   // flags
        put16(out, 0);                   // stored
        put16(out, 0);                   // time
        put16(out, 0x21);                // date: 1980-01-01
        put32(out, crc);
        put32(out, m.bytes.size());
        put32(out, m.bytes.size());
        put16(out, m.name.size());
        put16(out, 0);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.bytes.begin(), m.bytes.end());

        put32(central, 0x02014b50);
        put16(central, 20);              // made by
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, m.bytes.size());
        put32(central, m.bytes.size());
        put16(central, m.name.size());
        put16(central, 0);               // extra
        put16(central, 0);               // comment
        put16(central, 0);               // disk
        put16(central, 0);               // internal attributes
        put32(central, 0);               // external attributes
        put32(central, offset);
        central.insert(central.end(), m.name.begin(), m.name.end());
    }
    const unsigned long central_offset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, members.size());
    put16(out, members.size());
    put32(out, central.size());
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: dozerod_romset <program.hex> <out folder>\n");
        return 2;
    }
    std::vector<u8> memory(0x10000, 0xff);
    std::string error;
    if (!m6809test::load_intel_hex(argv[1], memory.data(), &error)) {
        fprintf(stderr, "dozerod_romset: %s\n", error.c_str());
        return 1;
    }
    const std::vector<RomFile> members = dozerod_test::romset_members(memory.data());

    const std::string out = argv[2];
    const std::string folder = out + "/dozerod";
    mkdir(out.c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    for (const auto &m : members) {
        if (!write_file(folder + "/" + m.name, m.bytes)) {
            fprintf(stderr, "dozerod_romset: cannot write %s/%s\n", folder.c_str(), m.name.c_str());
            return 1;
        }
    }
    if (!write_file(out + "/dozerod.zip", make_zip(members))) {
        fprintf(stderr, "dozerod_romset: cannot write %s/dozerod.zip\n", out.c_str());
        return 1;
    }
    return 0;
}
