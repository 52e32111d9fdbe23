#pragma once
// Drawn frames of the screens the repository's tour reaches: played once, before the
// benchmarks run, then registered as one benchmark per screen.

// Plays the tour, measuring, and registers "TourFrame/<NN>-<screen>" benchmarks (or one
// that reports why the tour could not be played).
void registerTourFrameBenchmarks();
