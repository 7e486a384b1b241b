import { useEffect, useState } from 'react';
import { friendlyError } from '../../data/friendlyError';
import { GUEST_CACHE_NAME, openCache, type LocalCache } from '../../data/localCache';
import { Modal } from '../frame/Modal';
import { markGuestImportHandled, moveGuestNotes, resumeGuestMoveOrOffer } from './guestImport';

/** The one-time offer to move guest notes into a newly signed-in account; a move under way is finished without asking. */
export function GuestImportPrompt({ db }: { db: LocalCache }) {
  const [open, setOpen] = useState(false);
  const [moving, setMoving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let active = true;
    resumeGuestMoveOrOffer(db, openCache(GUEST_CACHE_NAME)).then(
      (offer) => {
        if (active && offer) setOpen(true);
      },
      (failure: unknown) => {
        // A move under way that could not be finished: offered again, with the reason.
        if (!active) return;
        setError(friendlyError(failure));
        setOpen(true);
      },
    );
    return () => {
      active = false;
    };
  }, [db]);

  if (!open) return null;

  const finish = () => {
    setOpen(false);
    void markGuestImportHandled(db);
  };

  const move = async () => {
    setMoving(true);
    setError(null);
    try {
      await moveGuestNotes(openCache(GUEST_CACHE_NAME), db);
      finish();
    } catch (failure) {
      // Nothing is marked as handled, so the notes stay on offer.
      setError(friendlyError(failure));
    } finally {
      setMoving(false);
    }
  };

  return (
    <Modal title="Bring your guest notes?" onClose={() => (moving ? undefined : finish())}>
      <p className="muted">
        This device has notes from guest mode. Move them into your account so they’re backed up with everything else.
      </p>
      {error ? (
        <p className="error-text" role="alert">
          {error}
        </p>
      ) : null}
      <div className="ws-form-buttons">
        <button type="button" className="btn btn-primary" disabled={moving} data-autofocus onClick={() => void move()}>
          {moving ? 'Moving…' : 'Move to my account'}
        </button>
        <button type="button" className="btn" disabled={moving} onClick={finish}>
          Keep them separate
        </button>
      </div>
    </Modal>
  );
}
