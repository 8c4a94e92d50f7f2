// Writes the manual page pebblewick(6) from the option table (run by the build).
//   pebblewick_manpage VERSION DATE OUT
#include <cstdio>
#include <fstream>

#include "host/desktop/option_table.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: pebblewick_manpage VERSION DATE OUT\n", stderr);
        return 2;
    }
    std::ofstream out(argv[3]);
    out << manPage(argv[1], argv[2]);
    return out.good() ? 0 : 1;
}
