// One way of reporting every failure of a call, so the page can say in plain
// words what went wrong and what to do.

export type RpcErrorKind =
  | 'unreachable' // no answer: engine not running, wrong address, or origin not allowed
  | 'unauthorized' // wrong or missing secret
  | 'too-large' // the engine dropped a request bigger than its rpc-max-request-size
  | 'timeout'
  | 'engine' // the engine answered with an error for this call
  | 'bad-response';

export class RpcError extends Error {
  readonly kind: RpcErrorKind;
  readonly code: number;

  constructor(kind: RpcErrorKind, message: string, code = 0) {
    super(message);
    this.kind = kind;
    this.code = code;
    // Keeps instanceof working after the bundler lowers classes.
    Object.setPrototypeOf(this, RpcError.prototype);
  }
}

/** An error member of a JSON-RPC answer, as an RpcError. */
export function fromJsonRpcError(error: { code?: number; message?: string } | null | undefined): RpcError {
  const message = error && typeof error.message === 'string' ? error.message : 'unknown error';
  const code = error && typeof error.code === 'number' ? error.code : 0;
  return new RpcError(message === 'Unauthorized' ? 'unauthorized' : 'engine', message, code);
}
