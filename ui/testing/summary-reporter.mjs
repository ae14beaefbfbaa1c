// Vitest reporter that ends a run with one plain line,
// "N passed, N failed, N skipped", which CI reads as the run's result.
// It runs beside the default reporter and prints nothing else.

export default class SummaryReporter {
  onTestRunEnd(testModules, unhandledErrors) {
    let passed = 0;
    let failed = 0;
    let skipped = 0;
    for (const module of testModules) {
      let tests = 0;
      for (const test of module.children.allTests()) {
        tests += 1;
        const state = test.result().state;
        if (state === 'passed') passed += 1;
        else if (state === 'failed') failed += 1;
        else skipped += 1;
      }
      // A file that failed to load has no tests; it must still count as a failure.
      if (tests === 0 && module.state() === 'failed') failed += 1;
      // A failed beforeAll/afterAll skips its tests without failing them: count the hook.
      else {
        for (const suite of [module, ...module.children.allSuites()]) {
          failed += suite.errors().length;
        }
      }
    }
    // Errors outside any test (a hook, a stray rejection) fail the run too.
    failed += unhandledErrors.length;
    process.stdout.write(`${passed} passed, ${failed} failed, ${skipped} skipped\n`);
  }
}
