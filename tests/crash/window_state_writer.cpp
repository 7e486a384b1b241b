// Writes the remembered main-window state through the shell's own routine,
// without end, and reports each write on standard output ("<seq>\n") once it
// has returned success. The geometry of write n is (n, n, 800, 600).
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "windows/window_memory.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tavrel_window_state_writer <file> <first sequence number>\n";
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    for (int seq = std::atoi(argv[2]);; ++seq) {
        const tavrel::shell::RememberedWindow state{QRect(seq, seq, 800, 600), seq % 2 == 0, false};
        if (!tavrel::shell::write_remembered_window(file, state)) {
            std::cerr << "write " << seq << " failed\n";
            return 1;
        }
        const std::string ack = std::to_string(seq) + "\n";
        if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
    }
}
