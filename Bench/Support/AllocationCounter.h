#pragma once

// Heap allocations the program has made so far. A benchmark that calls it counts every
// allocation: linking it replaces the global operator new.
long AllocationCount();
