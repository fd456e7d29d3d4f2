// The file service: exists, mkdir, read_text_file, write_text_file, rename and remove, each
// confined to the scope.
#pragma once

#include "result.h"
#include "scope.h"
#include "service.h"

namespace larkpage {

class FsService final : public Service {
 public:
  explicit FsService(const Scope& scope) : scope_(scope) {}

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
};

}  // namespace larkpage
