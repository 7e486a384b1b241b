import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { PageFrame } from '../workspace/frame/PageFrame';
import { Dashboard } from '../workspace/notes/Dashboard';
import { mount } from './mount';
import '../theme.css';

mount(
  <AuthProvider accounts={pageAccountSession()}>
    <PageFrame title="Notes · Tavrel">
      <Dashboard />
    </PageFrame>
  </AuthProvider>,
);
