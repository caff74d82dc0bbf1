// A program that does nothing, linked like the executable (QtCore and the C++ runtime): the floor
// of a command line's start, for bench_cli.
#include <QString>

int main(int argc, char**) {
    return QString::number(argc).isEmpty() ? 1 : 0;
}
