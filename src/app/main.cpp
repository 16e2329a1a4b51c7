#include <cstdio>

int main() {
    std::puts("neuroweave: the program is being assembled");
    return 0;
}
