/*
 * Control of the allocation counter in EboDrivFailAlloc, the test build of
 * the driver module whose operator new can be made to fail. Only this build
 * exports these functions; the real module exports the 27 Ind... functions
 * and nothing else.
 */
#ifndef EBODRIV_FAILING_ALLOCATOR_H
#define EBODRIV_FAILING_ALLOCATOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The n-th allocation of the module from now on fails (operator new throws
 * std::bad_alloc, the nothrow forms give null), once; n = 0 disarms. */
void EboDrivFailAllocationAt(int64_t n);
/* Allocation failures injected so far. */
int64_t EboDrivInjectedAllocationFailures(void);
/* Blocks allocated through operator new and not yet freed. */
int64_t EboDrivLiveAllocations(void);

#ifdef __cplusplus
}
#endif

#endif /* EBODRIV_FAILING_ALLOCATOR_H */
