/* The deepest stack a program's body takes: run on a thread whose stack is
 * painted first, then read back for the lowest byte it wrote. Only in the
 * programs' painted builds (FIRMWARE_PAINT); their measured builds call the
 * body straight from main. */
#ifndef FIRMWARE_STACK_PAINT_H
#define FIRMWARE_STACK_PAINT_H

#ifdef FIRMWARE_PAINT
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#define PAINT_SIZE 65536
static unsigned char paint_stack[PAINT_SIZE] __attribute__((aligned(64)));

static void* paint_body(void* body) {
    ((int (*)(void))body)();
    return 0;
}

static int run_painted(int (*body)(void)) {
    pthread_attr_t attributes;
    pthread_t thread;
    size_t untouched = 0;
    memset(paint_stack, 0xa5, sizeof paint_stack);
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, paint_stack, sizeof paint_stack);
    pthread_create(&thread, &attributes, paint_body, (void*)body);
    pthread_join(thread, 0);
    while (untouched < sizeof paint_stack && paint_stack[untouched] == 0xa5) ++untouched;
    printf("stack %zu\n", sizeof paint_stack - untouched);
    return 0;
}
#define FIRMWARE_MAIN(body) \
    int main(void) { return run_painted(body); }
#else
#define FIRMWARE_MAIN(body) \
    int main(void) { return body(); }
#endif

#endif
