#include "engine/memory_budget.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

namespace tarvo {

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    if (budget_) budget_->give_back(bytes_);
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

MemoryBudget::Hold::~Hold() {
  if (budget_) budget_->give_back(bytes_);
}

MemoryBudget::Hold MemoryBudget::reserve(uint64_t bytes) {
  std::unique_lock lock(mu_);
  ++waiting_;
  freed_.wait(lock, [&] { return held_ == 0 || bytes <= total_ - std::min(held_, total_); });
  --waiting_;
  held_ += bytes;
  return Hold(this, bytes);
}

void MemoryBudget::give_back(uint64_t bytes) {
  {
    std::lock_guard lock(mu_);
    held_ -= bytes;
  }
  freed_.notify_all();
}

int MemoryBudget::waiting() const {
  std::lock_guard lock(mu_);
  return waiting_;
}

uint64_t MemoryBudget::held() const {
  std::lock_guard lock(mu_);
  return held_;
}

std::optional<uint64_t> available_memory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return std::nullopt;
}

MemoryBudget& sizing_memory() {
  static MemoryBudget budget(std::max<uint64_t>(uint64_t{1} << 30, available_memory().value_or(0) / 2));
  return budget;
}

}  // namespace tarvo
