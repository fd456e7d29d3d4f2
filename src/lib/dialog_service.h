// The dialog service: the save dialog, whose chosen file joins the file scope.
#pragma once

#include <memory>

#include "platform.h"
#include "scope.h"
#include "service.h"

namespace larkpage {

class DialogService final : public Service {
 public:
  // The scope is shared so that an answer arriving after the bridge is gone touches nothing.
  DialogService(Platform& platform, std::weak_ptr<Scope> scope)
      : platform_(platform), scope_(std::move(scope)) {}

  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  [[nodiscard]] std::span<const CommandSpec> commands() const override;
  void run(const CommandSpec& command, const Invocation& call, Responder reply) override;

 private:
  Platform& platform_;
  std::weak_ptr<Scope> scope_;
};

}  // namespace larkpage
