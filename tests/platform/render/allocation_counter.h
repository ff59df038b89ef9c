#pragma once
// Counts the heap allocations made through operator new while an AllocationCounter lives
// (the test binary replaces the global operator new; allocation_counter.cpp).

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
