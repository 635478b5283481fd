#version 430 core
// Marks a box as showing when any of its pixels passes the depth test. The test runs before this
// shader, so pixels hidden behind the rock drawn so far mark nothing.

layout(early_fragment_tests) in;

layout(std430, binding = 0) buffer Showing {
    uint showing[];
};

flat in int box;

void main() {
    showing[box] = 1u;
}
