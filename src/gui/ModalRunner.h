#pragma once

class QDialog;

// Every modal window of the program is run through here. The real runner calls exec(); a test's
// runner drives the window without blocking and returns the result the window ended with.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual int run(QDialog* dialog) = 0;
};

class ExecModalRunner final : public ModalRunner {
public:
    int run(QDialog* dialog) override;
};
