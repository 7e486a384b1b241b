import type { ReactNode } from 'react';
import { useAuth } from '../../data/auth';
import { CacheProblemNotice, useCacheProblem } from '../frame/CacheProblemNotice';
import { useMfaRedirect } from './useMfaRedirect';

/** A centred spinner while the account state is not known yet. */
export function LoadingScreen() {
  return (
    <div className="page-loading">
      <span className="page-spinner" role="status" aria-label="Loading" />
    </div>
  );
}

/**
 * Pages under "/app/" show only a spinner until the session is decided, and
 * while a second factor is outstanding (they wait on its page meanwhile).
 * A browser that refuses the local store gets the reason instead of the page;
 * a full one, the reason above it.
 */
export function AppPageGate({ children }: { children: ReactNode }) {
  const auth = useAuth();
  const problem = useCacheProblem();
  useMfaRedirect(auth.status);
  if (problem === 'unavailable') return <CacheProblemNotice problem={problem} />;
  if (auth.status === 'loading' || auth.status === 'needs-mfa' || !auth.db) return <LoadingScreen />;
  return (
    <>
      {problem ? <CacheProblemNotice problem={problem} /> : null}
      {children}
    </>
  );
}
