import type { ReactNode } from 'react';
import { useAuth } from '../../data/auth';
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
 */
export function AppPageGate({ children }: { children: ReactNode }) {
  const auth = useAuth();
  useMfaRedirect(auth.status);
  if (auth.status === 'loading' || auth.status === 'needs-mfa' || !auth.db) return <LoadingScreen />;
  return <>{children}</>;
}
