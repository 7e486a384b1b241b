import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  classifyCacheError,
  clearCacheProblem,
  currentCacheProblem,
  reportCacheError,
  subscribeCacheProblem,
} from './cacheProblem';

const named = (name: string, inner?: unknown) => ({ name, inner });

afterEach(() => clearCacheProblem());

describe('the local store problem', () => {
  it.each([
    [named('QuotaExceededError'), false, 'full'],
    [named('AbortError', named('QuotaExceededError')), false, 'full'],
    [named('OpenFailedError', named('SecurityError')), true, 'unavailable'],
    [named('QuotaExceededError'), true, 'full'],
    [named('ConstraintError'), false, null],
    ['not an error', false, null],
  ])('classifies %j (opening: %s) as %s', (error, opening, expected) => {
    expect(classifyCacheError(error, opening)).toBe(expected);
  });

  it('keeps a store that cannot open ahead of a full one, and tells listeners once', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const heard = vi.fn();
    const stop = subscribeCacheProblem(heard);
    reportCacheError(named('SecurityError'), true);
    reportCacheError(named('QuotaExceededError'));
    reportCacheError(named('SecurityError'), true);
    expect(currentCacheProblem()).toBe('unavailable');
    expect(heard).toHaveBeenCalledTimes(1);
    stop();
  });
});
