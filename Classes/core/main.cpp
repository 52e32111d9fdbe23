// Native entry point of the game; filled in with the application delegate.
