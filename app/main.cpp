/*
 * Runs the game and reports a startup failure once App is destroyed.
 */
#include "app/app.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    std::string failure;
    int status = 0;
    {
        App app;
        status = runPellix(app, argc, argv, failure);
    }
    return reportStartupFailure(failure, status);
}
