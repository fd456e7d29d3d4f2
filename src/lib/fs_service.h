// The file service: exists, mkdir, read_text_file, write_text_file, rename and remove, each
// confined to the scope.
#pragma once

#include "os.h"
#include "result.h"
#include "scope.h"
#include "service.h"

namespace larkpage {

class FsService final : public Service {
 public:
  // `faults`, for tests, fails writes and renames as a full disk would; null in the program.
  FsService(const Scope& scope, os::WriteFaults* faults) : scope_(scope), faults_(faults) {}

  [[nodiscard]] std::string_view name() const override { return "fs"; }
  [[nodiscard]] std::span<const CommandSpec> commands() const override;
  void run(const CommandSpec& command, const Invocation& call, Responder reply) override;

 private:
  [[nodiscard]] Result<Reply> exists(const Invocation& call) const;
  [[nodiscard]] Result<Reply> mkdir(const Invocation& call) const;
  [[nodiscard]] Result<Reply> read_text_file(const Invocation& call) const;
  [[nodiscard]] Result<Reply> write_text_file(const Invocation& call) const;
  [[nodiscard]] Result<Reply> rename(const Invocation& call) const;
  [[nodiscard]] Result<Reply> remove(const Invocation& call) const;

  const Scope& scope_;
  os::WriteFaults* faults_;
};

}  // namespace larkpage
