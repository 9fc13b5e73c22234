// The little of node's test runner and assert that the unit tests use
// (the page itself is type-checked against DOM only).
declare module 'node:test' {
  export function test(name: string, fn: () => void | Promise<void>): void;
  export function describe(name: string, fn: () => void): void;
}
declare module 'node:assert/strict' {
  function assert(value: unknown, message?: string): void;
  namespace assert {
    function equal(actual: unknown, expected: unknown, message?: string): void;
    function deepEqual(actual: unknown, expected: unknown, message?: string): void;
    function throws(fn: () => unknown, expected?: unknown, message?: string): void;
    function ok(value: unknown, message?: string): void;
    function match(value: string, re: RegExp, message?: string): void;
  }
  export default assert;
}
