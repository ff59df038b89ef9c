#pragma once
// Counts the heap allocations made through operator new while an AllocationCounter lives
// (a test binary that has allocation_counter.cpp among its sources replaces the global
// operator new with a counting one).

#include <cstddef>

namespace rd::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  size_t count() const;

 private:
  size_t start_;
};

}  // namespace rd::test
