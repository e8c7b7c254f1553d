#include <cstdio>

int main() {
    std::puts("zelvane " ZV_VERSION);
    return 0;
}
